"""Starts Orca for one test session, the way its own launcher does but without its search for
the user's other Orcas: `orca --replace` kills every Orca of the user (the one they read their
desktop with, or a second test run's), and plain `orca` refuses to start beside one. Started
from here, this Orca keeps the name of the Python it runs in, so none of them sees it either.

The debug file is written a line at a time, so the test can follow it while Orca runs.

    python3 orca_alone.py DEBUG_FILE
"""

import sys

from orca import debug

debug.debugLevel = debug.LEVEL_ALL
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[1], "w", buffering=1)

from orca import orca  # noqa: E402 (after the debug settings, which it reads as it loads)

manager = orca.getSettingsManager()
manager.activate(None, {})
sys.path.insert(0, manager.getPrefsDir())
sys.exit(orca.main())
