"""The tarsic4 package against the simulated camera and against the client."""

import json
import os
import signal
import subprocess
import sys
import textwrap
import threading

import numpy as np
import pytest

import tarsic4

BOUNDS = (150, 255, 0, 90, 0, 90)


def read_ppm(path):
    """An 8-bit binary PPM (P6) as a (height, width, 3) array."""
    data = open(path, "rb").read()
    fields = data.split(maxsplit=4)
    assert fields[0] == b"P6" and fields[3] == b"255"
    width, height = int(fields[1]), int(fields[2])
    return np.frombuffer(fields[4][: width * height * 3], dtype=np.uint8).reshape(height, width, 3)


def snake(name):
    out = ""
    for i, c in enumerate(name):
        if c.isupper() and i > 0 and (not name[i - 1].isupper() or (i + 1 < len(name) and name[i + 1].islower())):
            out += "_"
        out += c.lower()
    return out


@pytest.mark.parametrize("width,height", [(160, 120), (80, 60)])
def test_frame_equals_the_clients(simulator, client, tmp_path, width, height):
    picture = tmp_path / "frame.ppm"
    subprocess.run([client, "--port", simulator.port, "--quiet", "frame", "--width", str(width),
                    "--height", str(height), str(picture)], check=True, timeout=60)
    with tarsic4.Camera(simulator.port) as cam:
        frame = cam.frame(width, height)
    assert frame.shape == (height, width, 3) and frame.dtype == np.uint8
    assert np.array_equal(frame, read_ppm(picture))


def test_stream_records_equal_the_clients_json(simulator, client):
    lines = subprocess.run([client, "--port", simulator.port, "stream", "track-color", *map(str, BOUNDS),
                            "--count", "5"], check=True, capture_output=True, text=True, timeout=60).stdout
    expected = [{snake(k): v for k, v in json.loads(line).items() if k != "time"} for line in lines.splitlines()]
    with tarsic4.Camera(simulator.port) as cam:
        got = [r._asdict() for r in cam.track_color(BOUNDS, count=5)]
        statistics = list(cam.mean(count=2))
    for record in got:
        assert record.pop("time") >= 0
    assert got == expected
    assert set(statistics[0]._fields) >= {"r_mean", "g_st_dev"}


def test_a_stream_left_by_break_leaves_the_camera_idle(cam, simulator):
    for result in cam.track_color(BOUNDS):
        assert simulator.streaming
        break
    assert not simulator.streaming
    # ... and the camera answers at once.
    assert cam.tracking_bounds == tarsic4.Bounds(*BOUNDS)


def test_count_and_timeout_end_a_stream(cam, simulator):
    assert len(list(cam.histogram("blue", 4, count=3))) == 3
    assert all(len(h.bins) == 4 for h in cam.histogram("blue", 4, count=2))
    assert list(cam.mean(timeout=0)) == []
    assert not simulator.streaming


@pytest.mark.parametrize("call,error", [
    (lambda cam, sim: cam.card.rm("NOSUCH.TXT"), tarsic4.NotFoundError),
    (lambda cam, sim: cam.card.mkdir("LOG"), tarsic4.AlreadyExistsError),
    (lambda cam, sim: (sim.inject_fault("rejected", "CB"), cam.set_brightness(10)), tarsic4.CommandRejectedError),
    (lambda cam, sim: (sim.inject_fault("garbled", "GT"), cam.tracking_bounds), tarsic4.UnexpectedResponseError),
    (lambda cam, sim: (sim.inject_fault("error-report", "GT", -12), cam.tracking_bounds), tarsic4.CardError),
    (lambda cam, sim: (sim.inject_fault("no-answer", "GT"), cam.tracking_bounds), tarsic4.NotRespondingError),
    (lambda cam, sim: (cam.close(), cam.frame()), tarsic4.NotActivatedError),
])
def test_each_failure_raises_its_error(cam, simulator, call, error):
    with pytest.raises(error) as raised:
        call(cam, simulator)
    assert isinstance(raised.value, tarsic4.CameraError)
    assert raised.value.code < 0 and raised.value.message


def test_a_camera_that_goes_away_is_disconnected_not_silent(simulator):
    # A camera that does not answer is not responding; one whose line went is disconnected,
    # in the window's and the client's words.
    with tarsic4.Camera(simulator.port) as cam:
        simulator.inject_fault("no-answer", "GT")
        with pytest.raises(tarsic4.NotRespondingError) as silent:
            cam.tracking_bounds
        assert not isinstance(silent.value, tarsic4.DisconnectedError)
        port = simulator.port
        simulator.stop()
        with pytest.raises(tarsic4.DisconnectedError, match=f"The camera on {port} was disconnected"):
            cam.frame(80, 60)


def test_a_port_that_does_not_open_or_does_not_answer(tmp_path):
    with pytest.raises(tarsic4.PortError, match="nothing"):
        tarsic4.Camera(str(tmp_path / "nothing"))
    # A terminal with no camera behind it: nothing answers the connection.
    leader, follower = os.openpty()
    try:
        with pytest.raises(tarsic4.NotRespondingError, match=os.ttyname(follower)):
            tarsic4.Camera(os.ttyname(follower))
    finally:
        os.close(leader)
        os.close(follower)


# Each bad call with the command it would send; the camera is told to refuse that command,
# so a call that sent it anyway would fail with CommandRejectedError instead.
@pytest.mark.parametrize("command,call,error", [
    ("CB", lambda cam: cam.set_brightness(128), ValueError),
    ("CB", lambda cam: cam.set_brightness("10"), TypeError),
    ("CC", lambda cam: cam.set_contrast(-32), ValueError),
    ("SF", lambda cam: cam.frame(100, 120), ValueError),
    ("SS", lambda cam: cam.set_servo("pan", 3000), ValueError),
    ("SS", lambda cam: cam.set_servo("roll", 1500), ValueError),
    ("TC", lambda cam: cam.track_color((0, 255, 0, 255, 0)), TypeError),
    ("TC", lambda cam: cam.track_color((0, 255, 0, 255, 0, 256)), ValueError),
    ("GH", lambda cam: cam.histogram("purple"), ValueError),
    ("GH", lambda cam: cam.histogram("red", 3), ValueError),
    ("L1", lambda cam: cam.led_on(10_000_001), ValueError),
    ("AG", lambda cam: cam.auto_gain(2), ValueError),
    ("SW", lambda cam: setattr(cam, "tracking_window", (0, 0, 160, 119)), ValueError),
    ("RM", lambda cam: cam.card.rm('A"B.TXT'), ValueError),
    ("PL", lambda cam: cam.card.append("LOG.TXT", "caf\u00e9 \u2603"), ValueError),
    ("CA", lambda cam: cam.card.attrib("README.TXT", "RHSVDX"), ValueError),
])
def test_bad_arguments_are_refused_before_anything_is_sent(cam, simulator, command, call, error):
    simulator.inject_fault("rejected", command)
    with pytest.raises(error):
        call(cam)
    simulator.clear_faults()


def test_settings_and_card_round_trip(cam):
    cam.tracking_bounds = BOUNDS
    assert cam.tracking_bounds == BOUNDS
    cam.tracking_window = (10, 20, 100, 110)
    assert cam.tracking_window == (10, 20, 100, 110)
    cam.set_servo("pan", 1200)
    assert cam.servo_position("pan") == 1200
    cam.card.append("NOTES.TXT", "hello")
    assert b"hello" in cam.card.read("NOTES.TXT")
    assert "NOTES.TXT" in [e.name for e in cam.card.ls()]
    assert cam.card.info().bytes_per_sector == 512
    assert cam.card.space().free_sector_count > 0
    assert cam.bitmap().shape == (60, 80)


def test_progress_reaches_the_caller(cam):
    seen = []
    cam.frame(80, 60, progress=lambda done, total: seen.append((done, total)))
    assert seen and seen[-1] == (80, 80)


def test_two_threads_share_one_camera(cam):
    failures = []

    def frames():
        try:
            for _ in range(5):
                assert cam.frame(80, 60).shape == (60, 80, 3)
        except Exception as problem:  # reported below, in the main thread
            failures.append(problem)

    def tracking():
        try:
            for _ in range(3):
                assert len(list(cam.track_color(BOUNDS, count=4))) == 4
                assert cam.tracking_bounds == BOUNDS
        except Exception as problem:
            failures.append(problem)

    threads = [threading.Thread(target=frames), threading.Thread(target=tracking)]
    for t in threads:
        t.start()
    for t in threads:
        t.join(120)
    assert not failures
    assert not any(t.is_alive() for t in threads)


def test_ctrl_c_stops_a_paced_frame_and_the_next_call_works():
    child = textwrap.dedent("""
        import time, tarsic4
        with tarsic4.Simulator(paced=True) as sim, tarsic4.Camera(sim.port) as cam:
            print("ready", flush=True)
            started = time.monotonic()
            try:
                cam.frame(320, 240)   # about 7 s on the line
                print("finished", flush=True)
            except KeyboardInterrupt:
                print("interrupted", round(time.monotonic() - started, 1), flush=True)
            print("next", cam.frame(80, 60).shape, flush=True)
    """)
    process = subprocess.Popen([sys.executable, "-c", child], stdout=subprocess.PIPE, text=True,
                               env=dict(os.environ))
    try:
        assert process.stdout.readline().strip() == "ready"
        threading.Event().wait(1.0)
        process.send_signal(signal.SIGINT)
        stopped = process.stdout.readline().split()
        next_call = process.stdout.readline().strip()
        assert process.wait(60) == 0
    finally:
        process.kill()
    assert stopped[0] == "interrupted"
    # Well before the frame's 7 s: the stop ended the call, not the frame's end.
    assert float(stopped[1]) < 5, stopped
    assert next_call == "next (60, 80, 3)"
