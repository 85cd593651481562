"""Fixtures for the package's tests: a still, unpaced simulated camera and a camera on it."""

import os
import shutil

import pytest

import tarsic4


@pytest.fixture
def simulator():
    with tarsic4.Simulator(still=True, paced=False) as sim:
        yield sim


@pytest.fixture
def cam(simulator):
    with tarsic4.Camera(simulator.port) as camera:
        yield camera


@pytest.fixture
def client():
    """The command-line client of the same build."""
    path = os.environ.get("TARSIC4_CLI") or shutil.which("tarsic4")
    if not path:
        pytest.skip("the tarsic4 client is not built")
    return path
