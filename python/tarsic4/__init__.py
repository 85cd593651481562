"""The Tarsic4 colour-tracking camera from Python.

    import tarsic4

    with tarsic4.Camera("/dev/ttyUSB0") as cam:
        print(cam.version)                      # "1.02"
        picture = cam.frame(160, 120)           # numpy array (120, 160, 3), uint8 RGB
        for t in cam.track_color((150, 255, 0, 90, 0, 90), count=100):
            print(t.mx, t.my, t.confidence)

Every call waits for the camera and raises a CameraError subclass when the camera fails or
refuses; arguments out of range raise ValueError or TypeError before anything is sent.
Ctrl-C stops any call within a second, and the camera works again at the next call. A
Camera may be shared by several threads: calls take turns, and a stream being read keeps
the camera until it ends.

tarsic4.Simulator() starts the built-in simulated camera, so that everything can be tried
without hardware:

    with tarsic4.Simulator() as sim, tarsic4.Camera(sim.port) as cam:
        ...
"""

from __future__ import annotations

import threading
import time
import weakref
from typing import Callable, Iterator, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np

from . import _core

__all__ = [
    "Camera", "Card", "Stream", "Simulator", "find", "ports",
    "TrackingResult", "Statistics", "Histogram", "Bounds", "Window", "Entry",
    "DiskInformation", "DiskSpace", "CameraFound",
    "CameraError", "PortError", "InvalidCallError", "NotActivatedError", "CommandRejectedError",
    "UnsupportedFirmwareError", "UnexpectedResponseError", "NotStreamingError",
    "NotRespondingError", "DisconnectedError", "CameraBusError", "CardError", "CardFullError", "NotFoundError",
    "AlreadyExistsError", "AccessDeniedError", "library_version", "__version__",
]

library_version: str = _core.library_version
__version__: str = library_version

Progress = Optional[Callable[[int, int], object]]

# --- Errors -----------------------------------------------------------------------------


class CameraError(Exception):
    """A camera call failed. `code` is the library's result code (negative), `message` what
    it means."""

    def __init__(self, code: int, message: str = ""):
        self.code = code
        self.message = message or _core.message(code) or f"error {code}"
        super().__init__(self.message)


class PortError(CameraError):
    """The serial port did not open: missing, busy, not allowed, or already in use here."""


class InvalidCallError(CameraError):
    """The library refused the call as made (-1)."""


class NotActivatedError(CameraError):
    """No connection to the camera (-2): the camera was closed or never connected."""


class CommandRejectedError(CameraError):
    """The camera refused the command or its arguments (-3)."""


class UnsupportedFirmwareError(CameraError):
    """The camera's firmware is not one the library speaks (-4)."""


class UnexpectedResponseError(CameraError):
    """The camera answered something the library did not expect (-5, -6, -7)."""


class NotStreamingError(CameraError):
    """No stream of that kind runs (-8)."""


class NotRespondingError(CameraError):
    """The camera did not answer in time, or its line was lost (-9)."""


class DisconnectedError(NotRespondingError):
    """The camera's line went away: the adapter was unplugged, the terminal closed or the
    network server ended (-9, as the window and the client call it "disconnected")."""


class CameraBusError(CameraError):
    """The camera's sensor did not answer on its bus (-10, -11)."""


class CardError(CameraError):
    """The micro SD card refused or failed (-12 to -27)."""


class CardFullError(CardError):
    """The card or the directory is full (-16, -17)."""


class NotFoundError(CardError):
    """No such file or directory on the card (-22)."""


class AlreadyExistsError(CardError):
    """An entry of that name exists already (-23)."""


class AccessDeniedError(CardError):
    """The entry may not be read or changed (-20, -21)."""


def _error_class(code: int) -> type:
    specific = {
        -1: InvalidCallError, -2: NotActivatedError, -3: CommandRejectedError,
        -4: UnsupportedFirmwareError, -5: UnexpectedResponseError, -6: UnexpectedResponseError,
        -7: UnexpectedResponseError, -8: NotStreamingError, -9: NotRespondingError,
        -10: CameraBusError, -11: CameraBusError, -16: CardFullError, -17: CardFullError,
        -20: AccessDeniedError, -21: AccessDeniedError, -22: NotFoundError,
        -23: AlreadyExistsError,
    }
    if code in specific:
        return specific[code]
    return CardError if -27 <= code <= -12 else CameraError


def _raise_for(code: int, message: str = "") -> None:
    raise _error_class(code)(code, message) from None


# --- Records ----------------------------------------------------------------------------


class TrackingResult(NamedTuple):
    """One colour-tracking result: the centroid (mx, my) and the bounding box (x1, y1) to
    (x2, y2) in 160 x 120 picture coordinates, the count of tracked pixels and the
    confidence. `time` is seconds since the stream started."""

    time: float
    mx: int
    my: int
    x1: int
    y1: int
    x2: int
    y2: int
    pixels: int
    confidence: int


class Statistics(NamedTuple):
    """Per-channel statistics of the tracking window: means, medians, modes and standard
    deviations of red, green and blue. `time` is seconds since the stream started."""

    time: float
    r_mean: int
    g_mean: int
    b_mean: int
    r_median: int
    g_median: int
    b_median: int
    r_mode: int
    g_mode: int
    b_mode: int
    r_st_dev: int
    g_st_dev: int
    b_st_dev: int


class Histogram(NamedTuple):
    """One histogram packet: a value per bin, lowest channel values first. `time` is seconds
    since the stream started."""

    time: float
    bins: Tuple[int, ...]


class Bounds(NamedTuple):
    """The colour bounds of colour tracking, each 0 to 255."""

    red_min: int
    red_max: int
    green_min: int
    green_max: int
    blue_min: int
    blue_max: int


class Window(NamedTuple):
    """The part of the picture tracking and statistics look at, in 160 x 120 coordinates."""

    top_left_x: int
    top_left_y: int
    bottom_right_x: int
    bottom_right_y: int


class Entry(NamedTuple):
    """An entry of a card directory: its 8.3 name, its size in bytes (0 for a directory) and
    its attributes as the letters R H S V D A, "_" for each one that is off."""

    name: str
    size: int
    attributes: str

    @property
    def is_directory(self) -> bool:
        return "D" in self.attributes

    @property
    def is_read_only(self) -> bool:
        return "R" in self.attributes

    @property
    def is_hidden(self) -> bool:
        return "H" in self.attributes


class DiskInformation(NamedTuple):
    """The card's volume information."""

    disk_signature: int
    volume_identification: int
    count_of_data_sectors: int
    bytes_per_sector: int
    sectors_per_cluster: int
    count_of_clusters: int
    volume_label: str
    file_system_type: str


class DiskSpace(NamedTuple):
    """The card's free and used sectors."""

    free_sector_count: int
    used_sector_count: int


class CameraFound(NamedTuple):
    """What find() found on a port: the firmware ("1.02") when a camera answered, else None
    and the reason in `error`."""

    port: str
    firmware: Optional[str]
    error: Optional[str]


# --- Checking arguments before anything is sent ------------------------------------------


def _int(name: str, value: object, low: int, high: int) -> int:
    if isinstance(value, bool) or not isinstance(value, (int, np.integer)):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    number = int(value)
    if not low <= number <= high:
        raise ValueError(f"{name} must be {low} to {high}, not {number}")
    return number


def _flag(name: str, value: object) -> int:
    if not isinstance(value, (bool, int, np.integer)):
        raise TypeError(f"{name} must be a bool, not {type(value).__name__}")
    if int(value) not in (0, 1):
        raise ValueError(f"{name} must be True or False, not {value!r}")
    return int(bool(value))


def _text(name: str, value: object) -> str:
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    if '"' in value or any(ord(c) < 0x20 or ord(c) == 0x7F for c in value):
        raise ValueError(f"{name} may hold no double quote and no control character: {value!r}")
    return value


_WIDTHS = {640: 0, 320: 1, 160: 2, 80: 3}
_HEIGHTS = {480: 0, 240: 1, 120: 2, 60: 3}
_CHANNELS = {"red": 0, "green": 1, "blue": 2}
_BINS = {1: 0, 2: 1, 4: 2, 8: 3, 16: 4, 32: 5, 64: 6}


def _choice(name: str, value: object, choices: dict) -> int:
    if isinstance(value, bool) or value not in choices:
        words = ", ".join(str(c) for c in choices)
        raise ValueError(f"{name} must be one of {words}, not {value!r}")
    return choices[value]


def _resolution(width: object, height: object) -> Tuple[int, int]:
    return _choice("width", width, _WIDTHS), _choice("height", height, _HEIGHTS)


def _bounds(bounds: Sequence[int]) -> Bounds:
    if isinstance(bounds, (str, bytes)) or len(bounds) != 6:
        raise TypeError("bounds are six numbers: red_min, red_max, green_min, green_max, blue_min, blue_max")
    names = Bounds._fields
    return Bounds(*(_int(n, v, 0, 255) for n, v in zip(names, bounds)))


# --- The camera ---------------------------------------------------------------------------


class Camera:
    """The camera on a serial port: opened and connected when made, ended and closed by
    close() or at the end of a `with` block (also after an exception).

    One camera at a time per program: the library has one port."""

    def __init__(self, port: str):
        if not isinstance(port, str):
            raise TypeError(f"port must be a str, not {type(port).__name__}")
        self._port = port
        self._cond = threading.Condition()
        self._busy = False
        # The open stream, weakly: a stream nobody holds any more ends at once.
        self._stream_ref: Optional[weakref.ref] = None
        self._open = False
        self._version = 0
        try:
            _core.open(port)
        except ValueError as problem:
            raise PortError(-1, str(problem)) from None
        self._open = True
        try:
            self._version = self._run(_core.call, "begin")
            self._version = self._run(_core.call, "getVersion")
        except NotRespondingError:
            self._close_port()
            raise NotRespondingError(-9, _core.no_answer_text(port)) from None
        except BaseException:
            self._close_port()
            raise
        self.card = Card(self)

    # Taking turns ------------------------------------------------------------------------

    def _acquire(self, stream: Optional["Stream"] = None) -> None:
        # One call at a time; an open stream keeps the camera for the thread reading it.
        me = threading.get_ident()
        with self._cond:
            while True:
                current = self._stream
                if current is not None and current is not stream and current._owner == me:
                    # This thread calls the camera while its own stream is open: the
                    # stream is over, as the camera ends it at the next command anyway.
                    current._detach()
                    self._stream_ref = None
                    continue
                if not self._busy and (current is None or current is stream):
                    self._busy = True
                    return
                self._cond.wait()

    @property
    def _stream(self) -> Optional["Stream"]:
        return self._stream_ref() if self._stream_ref is not None else None

    def _release(self) -> None:
        with self._cond:
            self._busy = False
            self._cond.notify_all()

    def _call_core(self, function, *args, **kwargs):
        if not self._open:
            raise NotActivatedError(-2, "the camera is closed")
        try:
            return function(*args, **kwargs)
        except _core._CameraFailure as failure:
            code = int(failure.args[0])
            if code == -9 and _core.line_lost():
                raise DisconnectedError(code, f"The camera on {self._port} was disconnected.") from None
            _raise_for(code)

    def _run(self, function, *args, stream: Optional["Stream"] = None, **kwargs):
        self._acquire(stream)
        try:
            return self._call_core(function, *args, **kwargs)
        finally:
            self._release()

    def _call(self, name: str, *args: int, progress: Progress = None) -> int:
        return self._run(_core.call, name, list(args), progress)

    # Connection --------------------------------------------------------------------------

    @property
    def port(self) -> str:
        """The port the camera is on."""
        return self._port

    @property
    def version(self) -> str:
        """The camera's firmware version, "1.00" to "1.03"."""
        return f"{self._version // 100}.{self._version % 100:02d}"

    def reset(self) -> None:
        """Resets the camera and negotiates the link again."""
        self._call("resetSystem")

    def sleep_lightly(self) -> None:
        """Puts the camera into light sleep; the next call wakes it."""
        self._call("sleepLightly")

    def sleep_deeply(self) -> None:
        """Puts the camera into deep sleep; the next call wakes it."""
        self._call("sleepDeeply")

    def idle(self) -> None:
        """Brings the camera to its prompt, ending any stream."""
        self._call("idleCamera")

    def close(self) -> None:
        """Ends any stream, idles the camera, ends the connection and closes the port. Safe to
        call more than once."""
        if not self._open:
            return
        with self._cond:
            stream = self._stream
        if stream is not None:
            stream.close()
        try:
            self._acquire()
            try:
                for name in ("idleCamera", "end"):
                    try:
                        self._call_core(_core.call, name)
                    except CameraError:
                        pass
            finally:
                self._release()
        finally:
            self._close_port()

    def _close_port(self) -> None:
        self._open = False
        _core.close()

    def __enter__(self) -> "Camera":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass

    def __repr__(self) -> str:
        state = f"firmware {self.version}" if self._open else "closed"
        return f"<tarsic4.Camera {self._port!r}, {state}>"

    # Pictures ----------------------------------------------------------------------------

    def frame(self, width: int = 160, height: int = 120, *, progress: Progress = None) -> np.ndarray:
        """A colour frame as a numpy array of shape (height, width, 3), uint8 red, green,
        blue. width is 640, 320, 160 or 80; height 480, 240, 120 or 60. `progress`, when
        given, is called with (columns done, columns in all) as the frame arrives."""
        h, v = _resolution(width, height)
        return self._run(_core.frame, h, v, progress)

    def bitmap(self, *, progress: Progress = None) -> np.ndarray:
        """The 80 x 60 tracking bitmap as a bool array of shape (60, 80): True where the
        camera's current bounds mark a pixel."""
        return self._run(_core.bitmap, progress)

    def dump_frame(self, width: int = 640, height: int = 480) -> None:
        """Makes the camera store a frame on its card."""
        h, v = _resolution(width, height)
        self._call("dumpFrame", h, v)

    def dump_bitmap(self) -> None:
        """Makes the camera store its tracking bitmap on its card."""
        self._call("dumpBitmap")

    # Streams -----------------------------------------------------------------------------

    def track_color(self, bounds: Optional[Sequence[int]] = None, *, count: Optional[int] = None,
                    timeout: Optional[float] = None) -> "Stream":
        """Tracks the colours within `bounds` (six numbers: red_min, red_max, green_min,
        green_max, blue_min, blue_max; the camera's current bounds when None) and yields a
        TrackingResult a packet. The stream ends when the loop ends, after `count` packets or
        `timeout` seconds."""
        args = list(_bounds(bounds)) if bounds is not None else []
        return Stream(self, ("trackColor", args), _tracking, count, timeout)

    def track_window(self, ranges: Sequence[int] = (30, 30, 30), *, count: Optional[int] = None,
                     timeout: Optional[float] = None) -> "Stream":
        """Tracks the colours of the tracking window, within these red, green and blue
        ranges (0 to 255 each), and yields a TrackingResult a packet."""
        if isinstance(ranges, (str, bytes)) or len(ranges) != 3:
            raise TypeError("ranges are three numbers: red, green, blue")
        args = [_int(n, v, 0, 255) for n, v in zip(("red range", "green range", "blue range"), ranges)]
        return Stream(self, ("trackWindow", args), _tracking, count, timeout)

    def mean(self, *, count: Optional[int] = None, timeout: Optional[float] = None) -> "Stream":
        """Colour statistics of the tracking window, a Statistics a packet."""
        return Stream(self, ("getMean", []), _statistics, count, timeout)

    def histogram(self, channel: str = "red", bins: int = 16, *, count: Optional[int] = None,
                  timeout: Optional[float] = None) -> "Stream":
        """A histogram of one channel ("red", "green" or "blue") in 1, 2, 4, 8, 16, 32 or 64
        bins, a Histogram a packet."""
        c = _choice("channel", channel, _CHANNELS)
        b = _choice("bins", bins, _BINS)
        return Stream(self, ("getHistogram", [c, b]), lambda: _histogram(b), count, timeout)

    # Image settings ----------------------------------------------------------------------

    def set_brightness(self, brightness: int) -> None:
        """Sets the brightness, -127 to 127."""
        self._call("cameraBrightness", _int("brightness", brightness, -127, 127))

    def set_contrast(self, contrast: int) -> None:
        """Sets the contrast, -31 to 31."""
        self._call("cameraContrast", _int("contrast", contrast, -31, 31))

    def read_register(self, register: int) -> int:
        """A camera register's value, register 0 to 255."""
        return self._call("cameraRegisterRead", _int("register", register, 0, 255))

    def write_register(self, register: int, value: int, mask: int = 0xFF) -> None:
        """Writes the bits of `mask` of a camera register; each 0 to 255."""
        self._call("cameraRegisterWrite", _int("register", register, 0, 255), _int("value", value, 0, 255),
                   _int("mask", mask, 0, 255))

    def auto_gain(self, on: bool) -> None:
        """Switches automatic gain control."""
        self._call("autoGainControl", _flag("on", on))

    def auto_white_balance(self, on: bool) -> None:
        """Switches automatic white balance."""
        self._call("autoWhiteBalance", _flag("on", on))

    def horizontal_mirror(self, on: bool) -> None:
        """Switches horizontal mirroring."""
        self._call("horizontalMirror", _flag("on", on))

    def vertical_flip(self, on: bool) -> None:
        """Switches vertical flipping."""
        self._call("verticalFlip", _flag("on", on))

    def black_and_white(self, on: bool) -> None:
        """Switches black-and-white mode."""
        self._call("blackAndWhiteMode", _flag("on", on))

    def negative(self, on: bool) -> None:
        """Switches negative mode."""
        self._call("negativeMode", _flag("on", on))

    def test_mode(self, on: bool) -> None:
        """Switches the camera's test picture."""
        self._call("testMode", _flag("on", on))

    # Tracking settings -------------------------------------------------------------------

    @property
    def tracking_bounds(self) -> Bounds:
        """The colour bounds the camera tracks; assign six numbers (0 to 255) to set them."""
        return Bounds(*self._run(_core.get_tracking_parameters))

    @tracking_bounds.setter
    def tracking_bounds(self, bounds: Sequence[int]) -> None:
        self._call("setTrackingParameters", *_bounds(bounds))

    def reset_tracking_bounds(self) -> None:
        """Puts the colour bounds back to the camera's own (everything)."""
        self._call("setTrackingParameters")

    @property
    def tracking_window(self) -> Window:
        """The part of the picture tracking looks at; assign (top_left_x, top_left_y,
        bottom_right_x, bottom_right_y), x 0 to 159 and y 0 to 119, to set it."""
        return Window(*self._run(_core.get_tracking_window))

    @tracking_window.setter
    def tracking_window(self, window: Sequence[int]) -> None:
        if isinstance(window, (str, bytes)) or len(window) != 4:
            raise TypeError("a window is four numbers: top_left_x, top_left_y, bottom_right_x, bottom_right_y")
        x1, y1, x2, y2 = window
        self._call("setTrackingWindow", _int("top_left_x", x1, 0, 159), _int("top_left_y", y1, 0, 119),
                   _int("bottom_right_x", x2, 0, 159), _int("bottom_right_y", y2, 0, 119))

    def reset_tracking_window(self) -> None:
        """Puts the tracking window back to the whole picture."""
        self._call("setTrackingWindow")

    def color_tracking(self, on: bool) -> None:
        """Switches colour tracking (off: the statistics of the window only)."""
        self._call("colorTracking", _flag("on", on))

    def poll_mode(self, on: bool) -> None:
        """Switches poll mode: a stream sends one packet and stops."""
        self._call("pollMode", _flag("on", on))

    def line_mode(self, on: bool) -> None:
        """Switches line mode: a bitmap follows each tracking packet."""
        self._call("lineMode", _flag("on", on))

    def switching_mode(self, on: bool) -> None:
        """Switches switching mode: tracking and statistics packets take turns."""
        self._call("switchingMode", _flag("on", on))

    def histogram_tracking(self, on: bool) -> None:
        """Switches histogram tracking."""
        self._call("histogramTracking", _flag("on", on))

    def inverted_filter(self, on: bool) -> None:
        """Switches the inverted filter: track what lies outside the bounds."""
        self._call("invertedFilter", _flag("on", on))

    def noise_filter(self, threshold: int) -> None:
        """Sets the noise filter's threshold, 0 (off) to 255."""
        self._call("noiseFilter", _int("threshold", threshold, 0, 255))

    # Button, pins, LED -------------------------------------------------------------------

    def button_state(self) -> int:
        """1 while the user button is held, else 0."""
        return self._call("getButtonState")

    def button_duration(self) -> int:
        """How long the user button has been held, in milliseconds."""
        return self._call("getButtonDuration")

    def button_pressed(self) -> int:
        """1 when the button was pressed since the last time this was asked."""
        return self._call("getButtonPressed")

    def button_released(self) -> int:
        """1 when the button was released since the last time this was asked."""
        return self._call("getButtonReleased")

    def pan_input(self) -> int:
        """The pan pin's input level, 0 or 1."""
        return self._call("panInput")

    def tilt_input(self) -> int:
        """The tilt pin's input level, 0 or 1."""
        return self._call("tiltInput")

    def pan_output(self, output: bool, level: bool = False) -> None:
        """Makes the pan pin an output (`output` True) driven at `level`, or an input."""
        self._call("panOutput", _flag("output", output), _flag("level", level))

    def tilt_output(self, output: bool, level: bool = False) -> None:
        """Makes the tilt pin an output (`output` True) driven at `level`, or an input."""
        self._call("tiltOutput", _flag("output", output), _flag("level", level))

    def inputs(self) -> int:
        """The pin inputs as one number: bit 0 the pan pin, bit 1 the tilt pin."""
        return self._call("getInputs")

    def set_outputs(self, directions: int, outputs: int) -> None:
        """Sets both pins at once: bit 0 the pan pin, bit 1 the tilt pin, each 0 to 3."""
        self._call("setOutputs", _int("directions", directions, 0, 3), _int("outputs", outputs, 0, 3))

    def led_off(self) -> None:
        """Switches the LED off."""
        self._call("LEDOff")

    def led_on(self, frequency: int = 0) -> None:
        """Switches the LED on, blinking at `frequency` Hz (0: steady, -1: the camera's own
        use), up to 10000000."""
        self._call("LEDOn", _int("frequency", frequency, -1, 10_000_000))

    # Servos ------------------------------------------------------------------------------

    _SERVOS = {"pan": 0, "tilt": 1, 0: 0, 1: 1}

    def servo_position(self, servo: Union[str, int]) -> int:
        """The pulse length a servo ("pan" or "tilt") is driven with, in microseconds."""
        return self._call("getServoPosition", _choice("servo", servo, self._SERVOS))

    def set_servo(self, servo: Union[str, int], pulse_length: int, active: bool = True) -> None:
        """Drives a servo ("pan" or "tilt") with a pulse length of 750 to 2250 microseconds,
        or lets it go (`active` False)."""
        self._call("setServoPosition", _choice("servo", servo, self._SERVOS), _flag("active", active),
                   _int("pulse_length", pulse_length, 750, 2250))

    def automatic_pan(self, on: bool, reverse: bool = False) -> None:
        """Switches the pan servo's automatic tracking of the tracked colour."""
        self._call("automaticPan", _flag("on", on), _flag("reverse", reverse))

    def automatic_tilt(self, on: bool, reverse: bool = False) -> None:
        """Switches the tilt servo's automatic tracking of the tracked colour."""
        self._call("automaticTilt", _flag("on", on), _flag("reverse", reverse))

    def auto_pan_gains(self, proportional: int, derivative: int) -> None:
        """Sets automatic panning's proportional and derivative gains, 0 to 1000 each."""
        self._call("autoPanParameters", _int("proportional", proportional, 0, 1000),
                   _int("derivative", derivative, 0, 1000))

    def auto_tilt_gains(self, proportional: int, derivative: int) -> None:
        """Sets automatic tilting's proportional and derivative gains, 0 to 1000 each."""
        self._call("autoTiltParameters", _int("proportional", proportional, 0, 1000),
                   _int("derivative", derivative, 0, 1000))

    # Monitor -----------------------------------------------------------------------------

    def monitor_off(self) -> None:
        """Switches the monitor output off."""
        self._call("monitorOff")

    def monitor_on(self) -> None:
        """Switches the monitor output on."""
        self._call("monitorOn")

    def monitor_freeze(self, on: bool) -> None:
        """Freezes the monitor picture."""
        self._call("monitorFreeze", _flag("on", on))

    def monitor_signal(self, on: bool) -> None:
        """Chooses the monitor signal."""
        self._call("monitorSignal", _flag("on", on))


def _tracking() -> tuple:
    return _core.tracking_packet()


def _statistics() -> tuple:
    return _core.statistics_packet()


def _histogram(exponent: int) -> tuple:
    return (tuple(_core.histogram_packet(exponent)),)


_RECORDS = {"trackColor": TrackingResult, "trackWindow": TrackingResult, "getMean": Statistics,
            "getHistogram": Histogram}


class Stream:
    """The packets of a stream, as an iterator. The stream ends, and the camera is idle
    again, when the loop ends (break, an exception, the end of `count` or `timeout`), when
    close() is called, at the end of a `with` block, or when the stream is dropped. While it
    is open, other threads' calls wait for it."""

    def __init__(self, camera: Camera, start, read, count: Optional[int], timeout: Optional[float]):
        if count is not None:
            count = _int("count", count, 0, 2**63 - 1)
        if timeout is not None and (isinstance(timeout, bool) or not isinstance(timeout, (int, float)) or timeout < 0):
            raise ValueError(f"timeout must be a number of seconds, not {timeout!r}")
        self._camera = camera
        self._read = read
        self._record = _RECORDS[start[0]]
        self._count = count
        self._timeout = timeout
        self._taken = 0
        self._owner = threading.get_ident()
        self._open = False
        camera._acquire()
        try:
            camera._call_core(_core.call, start[0], start[1])
            with camera._cond:
                camera._stream_ref = weakref.ref(self)
            self._open = True
        finally:
            camera._release()
        self._clock = time.monotonic()

    def __iter__(self) -> Iterator:
        return self

    def __next__(self):
        if not self._open:
            raise StopIteration
        elapsed = time.monotonic() - self._clock
        if (self._count is not None and self._taken >= self._count) or (
                self._timeout is not None and elapsed >= self._timeout):
            self.close()
            raise StopIteration
        try:
            values = self._camera._run(self._read, stream=self)
        except BaseException:
            self.close()
            raise
        self._taken += 1
        return self._record(time.monotonic() - self._clock, *values)

    def _detach(self) -> None:
        # The camera ends the stream by itself at the next command.
        self._open = False

    def close(self) -> None:
        """Ends the stream: the camera goes back to its prompt."""
        if not self._open:
            return
        camera = self._camera
        camera._acquire(self)
        try:
            self._open = False
            with camera._cond:
                if camera._stream is self:
                    camera._stream_ref = None
            if camera._open:
                camera._call_core(_core.call, "idleCamera")
        finally:
            camera._release()

    def __enter__(self) -> "Stream":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:
            pass


class Card:
    """The camera's micro SD card (cam.card). Paths are the card's: 8.3 names, "/" between
    folders, Latin-1 text."""

    def __init__(self, camera: Camera):
        self._camera = camera

    def _text_call(self, name: str, *texts: str) -> None:
        self._camera._run(_core.text_call, name, list(texts))

    def cd(self, path: str) -> None:
        """Changes the card's current directory."""
        self._text_call("changeDirectory", _text("path", path))

    def ls(self, path: Optional[str] = None) -> list:
        """The entries of the current directory, or of `path` (which then becomes the current
        one), as Entry records."""
        camera = self._camera
        camera._acquire()
        try:
            if path is not None:
                camera._call_core(_core.text_call, "changeDirectory", [_text("path", path)])
            entries, _ = camera._call_core(_core.list_directory)
        finally:
            camera._release()
        return [Entry(e["name"], e["size"], e["attributes"]) for e in entries]

    def read(self, path: str, *, progress: Progress = None) -> bytes:
        """The whole file. `progress` is called with (bytes done, bytes in all)."""
        return self._camera._run(_core.read_file, _text("path", path), progress)

    def append(self, path: str, text: str) -> None:
        """Appends a line of text to a file, making it when it does not exist."""
        self._text_call("printLine", _text("path", path), _text("text", text))

    def mkdir(self, path: str) -> None:
        """Makes a directory."""
        self._text_call("makeDirectory", _text("path", path))

    def rm(self, path: str) -> None:
        """Removes a file or an empty directory."""
        self._text_call("removeEntry", _text("path", path))

    def mv(self, old: str, new: str) -> None:
        """Renames or moves a file or directory."""
        self._text_call("moveEntry", _text("old", old), _text("new", new))

    def attrib(self, path: str, attributes: str) -> None:
        """Sets an entry's attributes as six letters R H S V D A, "_" for each one off (for
        example "R____A"); V and D must stay as they are."""
        if not isinstance(attributes, str) or len(attributes) != 6 or any(
                c not in (letter, "_") for c, letter in zip(attributes, "RHSVDA")):
            raise ValueError(f"attributes are six letters RHSVDA, _ for off, not {attributes!r}")
        self._text_call("changeAttributes", _text("path", path), attributes)

    def info(self) -> DiskInformation:
        """The card's volume information."""
        return DiskInformation(**self._camera._run(_core.disk_information))

    def space(self) -> DiskSpace:
        """The card's free and used sectors."""
        return DiskSpace(*self._camera._run(_core.disk_space))

    def format(self) -> None:
        """Formats the card, erasing everything on it."""
        self._camera._call("formatDisk")

    def unmount(self) -> None:
        """Unmounts the card."""
        self._camera._call("unmountDisk")


# --- Finding cameras and trying without one ----------------------------------------------


def ports() -> list:
    """The serial ports the system lists, by their device paths."""
    return list(_core.ports())


def find(candidates: Optional[Sequence[str]] = None) -> list:
    """Probes each port (every port the system lists when none are given) and tells what
    answers, as CameraFound records. Probing resets whatever listens on a port."""
    found = []
    for name in (ports() if candidates is None else list(candidates)):
        answered, firmware, message = _core.probe(name)
        found.append(CameraFound(name, firmware if answered else None, None if answered else message))
    return found


class Simulator:
    """The built-in simulated camera on a pseudo-terminal: `port` is the device to open.

        with tarsic4.Simulator() as sim, tarsic4.Camera(sim.port) as cam:
            print(cam.version)

    `firmware` is "1.00" to "1.03"; `still` holds the simulated scene still; `paced` sends at
    the line's real rate (else as fast as the terminal takes it); `fast_streams` sends a
    stream's packets as fast as the line allows rather than one a tracking frame (about 30 a
    second), to see how a program copes with more."""

    def __init__(self, firmware: str = "1.02", still: bool = False, paced: bool = True, fast_streams: bool = False):
        versions = {"1.00": 100, "1.01": 101, "1.02": 102, "1.03": 103}
        if firmware not in versions:
            raise ValueError(f"firmware must be one of {', '.join(versions)}, not {firmware!r}")
        self._simulator = _core.Simulator(versions[firmware], bool(still), bool(paced), bool(fast_streams))

    @property
    def port(self) -> str:
        """The simulated camera's serial port."""
        return self._simulator.port

    @property
    def streaming(self) -> bool:
        """The simulated camera is sending a stream's packets now."""
        return self._simulator.streaming

    def clear_faults(self) -> None:
        """Forgets the faults that have not struck yet."""
        self._simulator.clear_faults()

    def inject_fault(self, kind: str, command: Optional[str] = None, error_code: int = 0) -> None:
        """Makes the simulated camera fail once, to try a program's error handling: the next
        command (or the next one of that name, e.g. "GT") gets `kind`: "no-answer",
        "garbled", "truncated", "hang-up", "rejected" or "error-report" (with `error_code`,
        -10 to -27)."""
        self._simulator.inject_fault(kind, command or "", int(error_code))

    def stop(self) -> None:
        """Stops the simulated camera; its port goes away."""
        self._simulator.stop()

    def __enter__(self) -> "Simulator":
        return self

    def __exit__(self, *exc) -> None:
        self.stop()
