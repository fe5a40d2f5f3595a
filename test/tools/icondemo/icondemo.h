// The icon demo window: every built-in picture at its own size with its name, the question mark of a missing name and "backup" at four requested sizes.
#pragma once
#include <X11/Intrinsic.h>
#include <string>
#include <vector>
#include "client/unx/motif/framework/motapp.h"

struct IconDemoPicture {
    std::string cell;      // the cell widget's name: the icon name, or what the extra shows
    std::string icon;      // the library name converted
    Widget label;          // the picture label, exactly the pixmap's size
    int width, height;     // as the conversion reported them
};

// A top-level shell of its own on the application's display; the destructor destroys it and frees
// the pixmaps. Pictures are found as "*CELL.picture", their names as "*CELL.caption".
class IconDemoWindow {
public:
    explicit IconDemoWindow(MotifApplication *application);
    ~IconDemoWindow();
    IconDemoWindow(const IconDemoWindow &) = delete;
    IconDemoWindow &operator=(const IconDemoWindow &) = delete;

    Widget shell() const { return top; }
    // Built-in pictures first, in image order, then the extras.
    const std::vector<IconDemoPicture> &pictures() const { return shown; }
    // Realizes the shell and waits until it is mapped and its first exposures are handled.
    void showAndSettle();

private:
    void add(Widget parent, const std::string &cell, const std::string &icon, const std::string &caption,
             int requestedWidth, int requestedHeight, int mode);

    MotifApplication *app;
    Widget top;
    std::vector<Pixmap> pixmaps;
    std::vector<IconDemoPicture> shown;
};
