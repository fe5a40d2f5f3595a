// icontool: lists, creates, adds to, deletes from, compacts and writes out the icon library "icons.ncc".
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "client/unx/motif/framework/icon/icon.h"

namespace {
int usage()
{
    std::fputs("usage: icontool [-C DIR] COMMAND\n"
               "  list [-file]        entries of the built-in image, or of icons.ncc\n"
               "  create              a new empty icons.ncc\n"
               "  add NAME FILE.xbm   store an XBM picture under NAME\n"
               "  addbmp FILE.bmp NAME  store a BMP picture (1, 4, 8 or 24 bits) under NAME\n"
               "  delete NAME         remove NAME\n"
               "  reorg               compact icons.ncc\n"
               "  cfile OUT.c         compact, then write the library as C source\n",
               stderr);
    return 1;
}

// detail may be null; the separator and the detail then both print as empty strings. The result is
// always 1, so a caller can report an error and leave with a failing exit status in one return
// statement.
int fail(const char *what, const char *detail)
{
    std::fprintf(stderr, "icontool: %s%s%s\n", what, detail ? ": " : "", detail ? detail : "");
    return 1;
}

// Tests icons.ncc by opening it as a search and closing it again. After the close the pointer is
// only compared with null, not used.
bool libraryValid()
{
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(1);
    IconLibrary::IconLibSearchClose(lib);
    return lib != nullptr;
}

int list(bool fromFile)
{
    long bytes = 0;
    if (fromFile) {
        struct stat st;
        // Besides giving the size for the summary line, this tells a missing file apart from one
        // that exists but does not open as a library.
        if (stat("icons.ncc", &st) != 0)
            return fail("no icons.ncc in this directory", nullptr);
        bytes = long(st.st_size);
    } else {
        // A first byte of zero counts as no image at all. Testing it before the open keeps that
        // case apart from a damaged image.
        if (icon_memory_datei[0] == 0)
            return fail("this program has no built-in image", nullptr);
        bytes = long(icon_memory_datei_size);
    }
    IconLibrary *lib = IconLibrary::IconLibSearchOpen(fromFile ? 1 : 0);
    if (!lib)
        return fail(fromFile ? "icons.ncc is not an icon library" : "the built-in image is damaged", nullptr);
    char name[ICON_NAME_SIZE];
    int type, size, entries = 0;
    while (lib->IconLibSearchNext(name, &type, &size)) {
        entries++;
        // The picture's size is the payload's first two integers.
        Icon icon(name, fromFile ? 1 : 0);
        std::printf("%s %d %d %dx%d\n", name, type, size, icon.width, icon.height);
    }
    IconLibrary::IconLibSearchClose(lib);
    std::printf("%d entries, %ld bytes\n", entries, bytes);
    return 0;
}

int add(const char *name, const char *path)
{
    // The terminating zero needs a place in a buffer of ICON_NAME_SIZE, such as the one list reads
    // names into, so the length must stay below that size.
    if (std::strlen(name) == 0 || std::strlen(name) >= ICON_NAME_SIZE)
        return fail("a name has 1 to 99 characters", name);
    if (access(path, R_OK) != 0)
        return fail("cannot read", path);
    // A constructor returns no status, so success is read from the object: it must be a bitmap and
    // hold picture data.
    Icon icon("", path);
    if (icon.kind != ICON_BITMAP || !icon.pictureData)
        return fail("not a usable XBM picture (sides 1 to 4096)", path);
    if (!libraryValid())
        return fail("no valid icons.ncc in this directory (icontool create makes one)", nullptr);
    if (!icon.IconSaveIcon(name))
        return fail("could not store the picture; the library is unchanged", name);
    return 0;
}

int addBmp(const char *path, const char *name)
{
    if (std::strlen(name) == 0 || std::strlen(name) >= ICON_NAME_SIZE)
        return fail("a name has 1 to 99 characters", name);
    if (access(path, R_OK) != 0)
        return fail("cannot read", path);
    // AddBMPtoIcons answers for reading and storing with one bool, so the library is tested
    // beforehand to give that failure its own message.
    if (!libraryValid())
        return fail("no valid icons.ncc in this directory (icontool create makes one)", nullptr);
    if (!Icon::AddBMPtoIcons(path, name))
        return fail("not a usable BMP picture, or it could not be stored; the library is unchanged", path);
    return 0;
}

// The outcome is judged by looking the name up before and after the delete. An entry still there
// afterwards is a failed delete; one that was empty both times never existed, which also counts as
// failure.
int deleteEntry(const char *name)
{
    if (!libraryValid())
        return fail("no valid icons.ncc in this directory", nullptr);
    Icon probe(name, 1);
    bool present = probe.kind != ICON_EMPTY;
    IconLibrary::IconLibDelete(name);
    Icon after(name, 1);
    if (after.kind != ICON_EMPTY)
        return fail("could not delete", name);
    if (!present)
        return fail("no such entry", name);
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    int i = 1;
    // The option needs a directory after it. A lone "-C" fails this test, is taken as the command
    // and ends in the usage text.
    if (i + 1 < argc && std::strcmp(argv[i], "-C") == 0) {
        if (chdir(argv[i + 1]) != 0)
            return fail("cannot change into", argv[i + 1]);
        // For "-C d add N f.xbm" argc is 6: i goes from 1 to 3, cmd becomes "add", and rest is 2.
        // Relative file arguments are resolved inside the new directory as well.
        i += 2;
    }
    if (i >= argc)
        return usage();
    std::string cmd = argv[i++];
    // Each command demands an exact number of arguments, so one too many or too few falls through
    // to the usage text.
    int rest = argc - i;
    if (cmd == "list" && rest == 0)
        return list(false);
    if (cmd == "list" && rest == 1 && std::strcmp(argv[i], "-file") == 0)
        return list(true);
    if (cmd == "create" && rest == 0)
        return IconLibrary::IconLibCreate() ? 0 : fail("cannot create icons.ncc", nullptr);
    if (cmd == "add" && rest == 2)
        return add(argv[i], argv[i + 1]);
    if (cmd == "addbmp" && rest == 2)
        return addBmp(argv[i], argv[i + 1]);
    if (cmd == "delete" && rest == 1)
        return deleteEntry(argv[i]);
    if (cmd == "reorg" && rest == 0)
        return IconLibrary::IconLibReorg() ? 0 : fail("cannot compact icons.ncc; it is unchanged", nullptr);
    if (cmd == "cfile" && rest == 1) {
        if (!libraryValid())
            return fail("no valid icons.ncc in this directory", nullptr);
        return IconLibrary::IconLibCreateCFile(argv[i]) ? 0 : fail("cannot write", argv[i]);
    }
    return usage();
}
