// The cues the timer plays, embedded in the program as its resources.
#pragma once

#include <QByteArray>

// The bytes of an embedded cue by its id (101 to 108).
QByteArray cueResource(int id);
