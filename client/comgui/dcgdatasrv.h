// The GUI's settings store of key=value lines, as the widget framework sees it.
#pragma once

// The framework holds the store as an opaque pointer (MotifApplication::setBaseDataServer) and
// reads window-manager offsets through these two members. The application subsystem gives the
// class its fields and definitions.
class DcgBaseDataServer {
public:
    // The first line that begins with the key: stores its decimal value and answers 1; a null key
    // or value pointer, or a missing key, answers 0 and leaves the value unchanged.
    int getInt(char *key, int *value);
    // Forms "key=value" in place of the key's line, or appends it; marks the store changed and
    // answers 1; a null key answers 0.
    int setInt(char *key, int value);
};
