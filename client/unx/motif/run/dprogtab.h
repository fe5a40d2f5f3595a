// The tables a progress window is built from: its fields (what each shows, from which place of the status record, at which update flag), its blocks and buttons, and what a family of windows shows by operation.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

struct nfDate;

// What a status record holds at a place a field reads.
enum DProgressType : unsigned char { DTYPE_NONE, DTYPE_U32, DTYPE_U64, DTYPE_MICROS, DTYPE_INT, DTYPE_TEXT, DTYPE_TIME };

template <class T> constexpr DProgressType dProgressType()
{
    if constexpr (std::is_same_v<T, uint32_t>)
        return DTYPE_U32;
    else if constexpr (std::is_same_v<T, uint64_t>)
        return DTYPE_U64;
    else if constexpr (std::is_same_v<T, double>)
        return DTYPE_MICROS;
    else if constexpr (std::is_same_v<T, int>)
        return DTYPE_INT;
    else if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>)
        return DTYPE_TEXT;
    else if constexpr (std::is_same_v<T, nfDate>)
        return DTYPE_TIME;
    else
        return DTYPE_NONE;
}

// A place in a status record and what it holds, so that a table is checked against its record
// when it is compiled.
struct DProgressAt {
    size_t offset = 0;
    DProgressType type = DTYPE_NONE;
};
#define DPROGRESS_AT(Record, member) DProgressAt{offsetof(Record, member), dProgressType<decltype(Record::member)>()}

// How a field shows what it reads.
enum DProgressFieldKind : unsigned char {
    DFIELD_TEXT,       // a text as it stands
    DFIELD_ERROR,      // a text, or the family's blank when it is empty
    DFIELD_COUNT,      // a count with the thousands separator
    DFIELD_OP_COUNT,   // the count the operation names; its caption follows the operation too
    DFIELD_BYTES,      // a byte figure in 1024-based units
    DFIELD_RATE,       // the bytes at `at` over the microseconds at `at2`, per second
    DFIELD_DIR,        // the directory alone as a path line
    DFIELD_PATH,       // the directory at `at` and the path at `at2` as one line
    DFIELD_FILE,       // the object's name, which a skip asks about
    DFIELD_FAILED,     // the failed count and its View button
    DFIELD_TIME,       // the elapsed hours, minutes and seconds
    DFIELD_LIGHTS,     // the session lamp: it reads no record, it is painted at every draw
    DFIELD_PERCENT,    // a figure in percent, at most 999
    DFIELD_SHARE,      // the bar and its figure beside it: the share of the current object
};

// One row of a progress window: a caption in the caption column, a value in the value column.
struct DProgressField {
    DProgressFieldKind kind = DFIELD_TEXT;
    int caption = 0;                   // its message (the lamp's and the share's column holds no caption)
    const char *name = "";             // of the value (the share: of its bar)
    const char *initial = "";          // what the value shows first (the share: what sizes its figure)
    unsigned int flags = 0;            // the update flags that fill it
    DProgressAt at = {};
    DProgressAt at2 = {};
    const char *captionName = "";
    int button = 0;                    // the failed count: the View button's label
    unsigned int reset = 0;            // the share: the flag that takes the bar back to none
};

// The failed count and its View button, in every window.
constexpr DProgressField dFailedField(int caption, int viewText, unsigned int flags, DProgressAt at)
{
    return {DFIELD_FAILED, caption, "failed", "0", flags, at, {}, "failedText", viewText};
}

// The current object's block of a detailed window, alike in every family: its path, its name and
// the bar of its share with the figure beside it; path and name start as the family's blank.
template <class Record>
constexpr std::array<DProgressField, 3> dObjectFields(int pathCaption, int fileCaption, const char *blank,
                                                      const char *barName, const char *figureName, unsigned int path,
                                                      unsigned int file, unsigned int share, unsigned int reset)
{
    return {{{DFIELD_PATH, pathCaption, "pathname", blank, path, DPROGRESS_AT(Record, dirText),
              DPROGRESS_AT(Record, pathText)},
             {DFIELD_FILE, fileCaption, "filename", blank, file, DPROGRESS_AT(Record, fileText)},
             {DFIELD_SHARE, 0, barName, "MMMMMMMMMMMM", share, DPROGRESS_AT(Record, percent), {}, figureName, 0, reset}}};
}

// A row form of a caption and a value column.
struct DProgressBlock {
    const char *name = "";
    std::span<const DProgressField> fields = {};
};

struct DProgressLayout {
    std::array<DProgressBlock, 3> blocks = {};   // those without fields are left out
    bool separators = false;           // between the blocks
    const char *switchName = "";       // More or Less: its widget name says which
    int switchText = 0;
    const char *stopName = "";
    bool stopAtFirstObject = false;    // Stop is offered only once there is an object to stop at
    bool skip = false;                 // a Skip button, offered when the run allows
    bool help = false;
    bool fixedSize = false;            // then the window manager's menu, maximize and minimize:
    int wmMenu = 0, wmMaximize = 0, wmMinimize = 0;
};

// What one operation of a family shows. The last entry of a family serves every operation not
// listed before it, and the windows start with it.
struct DProgressOperation {
    int operation = 0;
    int title = 0;
    const char *help = "";             // where the family's help leads
    int countCaption = 0;              // the caption of the count it names
    unsigned int countFlag = 0;        // that count's update flag, and where the record holds it
    DProgressAt count = {};
    bool skips = true;                 // Skip is offered during it
};

// The compact window: one block, More and Stop, and a window-manager style that forbids resizing.
constexpr DProgressLayout dCompactLayout(const char *name, std::span<const DProgressField> fields, int menu,
                                         int maximize, int minimize)
{
    return {.blocks = {{{name, fields}}}, .switchName = "res20224", .switchText = 15155, .stopName = "stop",
            .fixedSize = true, .wmMenu = menu, .wmMaximize = maximize, .wmMinimize = minimize};
}

// The detailed window: the transfer, the work and the current object's block; Less, Stop, Skip
// and Help.
constexpr DProgressLayout dDetailedLayout(std::span<const DProgressField> transfer, std::span<const DProgressField> work,
                                          std::span<const DProgressField> object, bool separators,
                                          bool stopAtFirstObject)
{
    return {.blocks = {{{"transfer", transfer}, {"workArea", work}, {"object", object}}}, .separators = separators,
            .switchName = "res20225", .switchText = 15154, .stopName = "res20218",
            .stopAtFirstObject = stopAtFirstObject, .skip = true, .help = true};
}

// The family: the backup kind or the restore kind of progress window.
struct DProgressKind {
    const char *helpName = "";
    int stopLabel = 0;
    int skipLabel = 0;
    const char *blank = "";            // what an empty file name or error shows
    std::span<const DProgressOperation> operations = {};
};

constexpr bool dProgressFieldValid(const DProgressField &f)
{
    switch (f.kind) {
    case DFIELD_TEXT:
    case DFIELD_ERROR:
    case DFIELD_DIR:
    case DFIELD_FILE:
        return f.at.type == DTYPE_TEXT;
    case DFIELD_PATH:
        return f.at.type == DTYPE_TEXT && f.at2.type == DTYPE_TEXT;
    case DFIELD_COUNT:
    case DFIELD_FAILED:
        return f.at.type == DTYPE_U32;
    case DFIELD_BYTES:
        return f.at.type == DTYPE_U64;
    case DFIELD_RATE:
        return f.at.type == DTYPE_U64 && f.at2.type == DTYPE_MICROS;
    case DFIELD_TIME:
        return f.at.type == DTYPE_TIME;
    case DFIELD_PERCENT:
    case DFIELD_SHARE:
        return f.at.type == DTYPE_INT;
    case DFIELD_LIGHTS:
    case DFIELD_OP_COUNT:
        return true;
    }
    return false;
}

// Every field reads what its kind shows; a family names a count for every operation.
constexpr bool dProgressValid(const DProgressLayout &layout, const DProgressKind &kind)
{
    for (const DProgressBlock &b : layout.blocks)
        for (const DProgressField &f : b.fields)
            if (!dProgressFieldValid(f))
                return false;
    for (const DProgressOperation &o : kind.operations)
        if (o.count.type != DTYPE_U32)
            return false;
    return !kind.operations.empty();
}
