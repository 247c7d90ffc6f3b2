#!/usr/bin/python3
"""Takes the screenshot of the main window that software centres show.

    /usr/bin/python3 assets/tools/take-screenshot.py [PROGRAM]

Runs the built program (build/zindra unless PROGRAM is given) on the sample
collection, on a private X server 1280 x 720 in size (the proportions that
software centres prefer), chooses a game from the list and saves the screen
as assets/screenshots/main-window.png. Needs Debian's python3-pil, xvfb and
xdotool.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import ImageGrab

TOOLS = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.dirname(TOOLS)
PROJECT = os.path.dirname(ASSETS)
OUTPUT = os.path.join(ASSETS, "screenshots", "main-window.png")
WIDTH, HEIGHT = 1280, 720
# Below the banner strip, on the first title of the list.
FIRST_TITLE = (60, 60)
# Moves down the list to a game whose cheats fill the pane.
DOWN_TO_SHOWN_GAME = 5


def start_server():
    """A private X server; its display once it takes clients."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0",
                               f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"], pass_fds=(write,))
    os.close(write)
    with os.fdopen(read) as numbers:
        return server, ":" + numbers.readline().strip()


def xdotool(display, *arguments):
    return subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display),
                          check=True, capture_output=True, text=True, timeout=30).stdout.strip()


def main():
    program = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(PROJECT, "build", "zindra"))
    server, display = start_server()
    viewer = None
    try:
        with tempfile.TemporaryDirectory() as folder:
            # The program reads the collection beside itself.
            shutil.copy(program, os.path.join(folder, "zindra"))
            shutil.copy(os.path.join(ASSETS, "cheats.dat"), folder)
            # Settings of a user of its own: the windows as at a first start.
            env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb",
                       XDG_CONFIG_HOME=os.path.join(folder, "config"), XDG_DATA_HOME=os.path.join(folder, "data"))
            env.pop("WAYLAND_DISPLAY", None)
            viewer = subprocess.Popen([os.path.join(folder, "zindra")], env=env)
            window = xdotool(display, "search", "--sync", "--onlyvisible", "--name", r"^Zindra \(")
            window = window.split()[0]
            # Without a window manager the window keeps its designed size.
            xdotool(display, "windowmove", "--sync", window, "0", "0")
            xdotool(display, "windowsize", "--sync", window, str(WIDTH), str(HEIGHT))
            xdotool(display, "mousemove", "--window", window, *map(str, FIRST_TITLE), "click", "1")
            for _ in range(DOWN_TO_SHOWN_GAME):
                xdotool(display, "key", "Down")
            # The pointer would stay over the list and highlight a title.
            xdotool(display, "mousemove", str(WIDTH - 1), str(HEIGHT - 1))
            time.sleep(1.0)
            os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
            ImageGrab.grab(xdisplay=display).save(OUTPUT, optimize=True)
    finally:
        for process in (viewer, server):
            if process:
                process.terminate()
                process.wait(timeout=10)
    print(OUTPUT)


if __name__ == "__main__":
    main()
