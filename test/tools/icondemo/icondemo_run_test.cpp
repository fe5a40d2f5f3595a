// Tests of the gui_demo_icons program itself: run through with-xvfb.sh at depth 24 and 8, its screenshot read back, and without a display.
#include <gtest/gtest.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "client/unx/motif/framework/icon/icon.h"

namespace {
// The application's fixed colours, index 2 onwards.
const unsigned palette[18] = {0x000000, 0xffffff, 0xff0000, 0x00ff00, 0x0000ff, 0x00ffff, 0xff00ff, 0xffff00, 0x505050,
                              0x808080, 0xaaaaaa, 0xff8080, 0x80ff80, 0x8080ff, 0x80ffff, 0xffff80, 0xff80ff, 0x000080};

// A status of -1 means that the pipe could not be made or that the program did not exit normally,
// for example because a signal ended it. Standard error is not captured.
struct Outcome {
    int status;
    std::string out;
};

// Runs argv with DISPLAY set as given ("" leaves it as it is); its status and standard output.
Outcome run(const std::vector<std::string> &args, const char *display = "")
{
    int fds[2];
    if (pipe(fds) != 0)
        return {-1, ""};
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        dup2(fds[1], 1);
        close(fds[1]);
        if (*display)
            setenv("DISPLAY", display, 1);
        // The pointers lead into the strings of args, which the child has as its own copy after
        // the fork; execv needs the closing null pointer.
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv failed; 127 is the shell's status for a command not found. _exit
        // skips the exit handlers and stdio buffers inherited from the test process.
        _exit(127);
    }
    // While the parent holds a write end itself, read would never report end of file and the loop
    // below would not finish.
    close(fds[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // The output is drained before waitpid: a child with more output than the pipe holds would
    // otherwise block while the parent waits for it.
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

struct Place {
    int x, y, w, h;
};

// "picture CELL X Y W H" lines of the demo's output.
std::map<std::string, Place> places(const std::string &out)
{
    std::map<std::string, Place> m;
    std::istringstream in(out);
    std::string word, cell;
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Place p;
        // "picture backup 6 30 32 32" gives m["backup"] = {6, 30, 32, 32}. The colour mode and
        // screenshot lines drop out because a number fails to parse. A cell printed twice counts
        // once in the map's size.
        if (l >> word >> cell >> p.x >> p.y >> p.w >> p.h && word == "picture")
            m[cell] = p;
    }
    return m;
}

// A PNG read back as 8-bit RGB through convert's PPM output.
struct Picture {
    int width = 0, height = 0;
    std::string rgb;
    unsigned at(int x, int y) const
    {
        // Rows lie one after another with three bytes per pixel: at width 1280, pixel (2,1) starts
        // at byte (1280 + 2) * 3 = 3846. Callers must keep x and y inside the picture.
        size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        // Without the casts to unsigned char, a sample of 0x80 or more could be sign-extended and
        // spoil the higher colour bytes.
        return unsigned((unsigned char)rgb[i]) << 16 | unsigned((unsigned char)rgb[i + 1]) << 8 | (unsigned char)rgb[i + 2];
    }
};

bool readPng(const std::string &path, Picture *picture)
{
    std::string cmd = "convert '" + path + "' -depth 8 ppm:-";
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return false;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
        bytes.append(buffer, n);
    if (pclose(p) != 0)
        return false;
    // "P6 W H 255" with "#" comments between the fields, and one blank before the samples.
    size_t at = 0;
    // Each call moves the shared position on and leaves it at the blank after the field. At the
    // end of the data it returns an empty string, which the checks below reject.
    auto field = [&bytes, &at]() {
        for (;;) {
            while (at < bytes.size() && std::isspace((unsigned char)bytes[at]))
                at++;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n')
                    at++;
                continue;
            }
            break;
        }
        std::string f;
        while (at < bytes.size() && !std::isspace((unsigned char)bytes[at]))
            f += bytes[at++];
        return f;
    };
    if (field() != "P6")
        return false;
    picture->width = std::atoi(field().c_str());
    picture->height = std::atoi(field().c_str());
    if (field() != "255" || picture->width < 1 || picture->height < 1)
        return false;
    // Exactly one blank is skipped, not a run of them: the first samples may themselves have the
    // value of a blank or of "#".
    size_t start = at + 1;
    size_t need = size_t(picture->width) * size_t(picture->height) * 3;
    if (bytes.size() < start + need)
        return false;
    picture->rgb = bytes.substr(start, need);
    return true;
}

// Each pixel of the named pictures that shows a palette colour has that colour in the screenshot.
void checkPictures(const std::string &png, const std::map<std::string, Place> &where)
{
    // The ASSERT macros leave only this function, not the calling test, so the tests call it as
    // their last step.
    Picture shot;
    ASSERT_TRUE(readPng(png, &shot)) << png;
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 1024);
    for (const char *name : {"backup", "drive", "qorsplsh"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(where.count(name));
        // The place is in root coordinates and the screenshot shows the whole root window, so they
        // serve directly as screenshot pixels.
        const Place &p = where.at(name);
        Icon icon(name, char(0));
        ASSERT_EQ(p.w, icon.width);
        ASSERT_EQ(p.h, icon.height);
        int checked = 0;
        for (int y = 0; y < icon.height; y++)
            for (int x = 0; x < icon.width; x++) {
                unsigned index = icon.GetIconPoint(x, y);
                // Indexes 0 and 1 are the background and foreground and have no entry in the
                // table; index 2 maps to palette[0] and 19 to palette[17].
                if (index < 2 || index > 19)
                    continue;
                ASSERT_EQ(shot.at(p.x + x, p.y + y), palette[index - 2]) << x << "," << y << " index " << index;
                checked++;
            }
        // More than an eighth of the pixels must have been compared, over 128 for a 32x32 icon, so
        // that a picture of mostly skipped indexes cannot pass unnoticed.
        EXPECT_GT(checked, icon.width * icon.height / 8);
    }
}
}  // namespace

TEST(IconDemoProgram, TrueColorShowsThePicturesAndWritesItsScreenshot)
{
    std::string png = std::string(HV_SCREENSHOT_DIR) + "/icons-x24.png";
    // A screenshot left by an earlier run must not satisfy the checks below.
    unlink(png.c_str());
    Outcome r = run({HV_WITH_XVFB, HV_DEMO_ICONS});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "colour mode truecolor");
    std::map<std::string, Place> where = places(r.out);
    // 80 built-in pictures and the five extras.
    EXPECT_EQ(where.size(), 85u);
    EXPECT_NE(r.out.find("\nscreenshot " + png + "\n"), std::string::npos);
    checkPictures(png, where);
}

TEST(IconDemoProgram, EightBitDisplayUsesTwentySharedCells)
{
    std::string png = std::string(HV_SCREENSHOT_DIR) + "/icons-x8.png";
    unlink(png.c_str());
    Outcome r = run({HV_WITH_XVFB, "--depth", "8", HV_DEMO_ICONS});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "colour mode shared 20 cells");
    std::map<std::string, Place> where = places(r.out);
    EXPECT_EQ(where.size(), 85u);
    // The same RGB values are expected as at depth 24, so the shared cells must hold the palette's
    // colours exactly.
    checkPictures(png, where);
}

TEST(IconDemoProgram, NoDisplayPrintsTheFrameAndExitsOne)
{
    // A display number no server here uses.
    Outcome r = run({HV_DEMO_ICONS}, ":65534");
    EXPECT_EQ(r.status, 1);
    // The whole standard output is compared, so nothing may be printed before or after the frame.
    EXPECT_EQ(r.out, "+-----------------------------+\n| HOLV: Can't open display !! |\n+-----------------------------+\n");
}
