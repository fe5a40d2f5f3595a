// The help viewer: loads the help file's tables (every index and extent checked), shows the menu and pages the topics.
#include "common/hlp/help.h"
#include <cstdlib>
#include <cstring>
#include "common/mem/hvkem.h"
#include "common/nls/nlmsg.h"
#include "common/opt/optobj.h"
#include "common/unx/psfile.h"
#include "common/ut/trace.h"

// Loads a help file once and lets the user page through its menu and topics. Help calls InitHelp
// on first use, which finds the file, has retrieve_toc read and check its tables and builds
// HelpIndex, the menu's list of contents entries. Each answer then scrolls the menu or selects a
// topic, which GetHelpText reads from the still open file and DispHelpText pages out. The tables,
// the open file and the line count of the last topic are globals, so GetHelpText must succeed
// before DispHelpText runs. Answers and screen size come through gUi, whose members are kept
// non-null.
static const char trSrcFile[] = "help.cpp";

hlpLink_t *LinkDir = nullptr;
hlpContents_t *HelpContents = nullptr;
uint16 *HelpIndex = nullptr;
int HelpIndexCount = 0;
int HelpLineWidth = 0;
FILE *helpfile = nullptr;
uint32 HelpTextLines = 0;
int helpIsNotInitialized = 1;

// Length of the loaded file, measured by retrieve_toc; GetHelpText later holds every block's
// offset and length against it.
static uint64 gFileSize = 0;

// The answer 1 ends the menu in Help, but in DispHelpText it means "show the next page", so a
// topic would run through to its end.
static int quitAnswer(unsigned)
{
    return 1;
}
// With 23 rows the menu shows up to 18 entries (23 - 5) and a topic page has 21 lines (23 - 2).
static void fixedScreen(int32 *rows, int32 *cols)
{
    *rows = 23;
    *cols = 79;
}
static void noClear() {}
static hlpUi_t gUi = {quitAnswer, fixedScreen, noClear};

// A null table restores all three defaults, and a null member gets its own default, so the viewer
// can call through gUi without testing.
void hlpSetUi(const hlpUi_t *ui)
{
    if (ui == nullptr) {
        gUi = {quitAnswer, fixedScreen, noClear};
        return;
    }
    gUi.checkResp = ui->checkResp != nullptr ? ui->checkResp : quitAnswer;
    gUi.screenSize = ui->screenSize != nullptr ? ui->screenSize : fixedScreen;
    gUi.clearScreen = ui->clearScreen != nullptr ? ui->clearScreen : noClear;
}

static uint16 be16(const uint8 *p)
{
    return (uint16)((p[0] << 8) | p[1]);
}
// The bytes are widened before the shift, since a first byte of 0x80 or more shifted by 24 would
// not fit a signed int.
static uint32 be32(const uint8 *p)
{
    return ((uint32)p[0] << 24) | ((uint32)p[1] << 16) | ((uint32)p[2] << 8) | p[3];
}

// A length of 0 succeeds without touching the file, which lets a block of no lines pass in
// GetHelpText.
static bool readExact(FILE *f, void *buf, size_t n)
{
    return n == 0 || fread(buf, 1, n, f) == n;
}

// Clears the pointers as well, so it may be called repeatedly, and lookups that find LinkDir null
// act as on an empty file. The open file is left to the caller.
static void freeTables()
{
    if (LinkDir != nullptr)
        HV_FREE(LinkDir);
    if (HelpContents != nullptr)
        HV_FREE(HelpContents);
    if (HelpIndex != nullptr)
        HV_FREE(HelpIndex);
    LinkDir = nullptr;
    HelpContents = nullptr;
    HelpIndex = nullptr;
    HelpIndexCount = 0;
}

int retrieve_toc(FILE *file)
{
    // The old tables go first, so any failure below leaves nothing loaded.
    freeTables();
    if (file == nullptr || fseek(file, 0, SEEK_END) != 0)
        return 0;
    long end = ftell(file);
    if (end < 0 || fseek(file, 0, SEEK_SET) != 0)
        return 0;
    gFileSize = (uint64)end;

    uint8 head[HLP_HEADER_SIZE];
    if (!readExact(file, head, sizeof head))
        return 0;
    // The header gives the table sizes: with A = 3 and B = 10 the tables end at 6 + 2 * 6 + 10 *
    // 60 = 618, and a shorter file is refused. A counts the header itself, hence the A - 1
    // records.
    uint16 a = be16(head), b = be16(head + 2), w = be16(head + 4);
    // The tables must lie inside the file before anything is allocated for them.
    uint64 tables = HLP_HEADER_SIZE + (uint64)(a > 0 ? a - 1 : 0) * HLP_LINK_SIZE +
                    (uint64)b * HLP_CONTENTS_SIZE;
    // A must be at least 1 because the header is stored as entry 0 of LinkDir.
    if (a == 0 || w == 0 || w > HLP_MAX_WIDTH || tables > gFileSize) {
        TRACE(TR_GENERAL, "Help file header refused: A %u B %u W %u, size %llu.\n", a, b, w,
              (unsigned long long)gFileSize);
        return 0;
    }
    LinkDir = (hlpLink_t *)HV_MALLOC(sizeof(hlpLink_t) * a);
    HelpContents = (hlpContents_t *)HV_MALLOC(sizeof(hlpContents_t) * (b > 0 ? b : 1));
    if (LinkDir == nullptr || HelpContents == nullptr) {
        freeTables();
        return 0;
    }
    // The header's numbers stay in entry 0; the lookups read their limits from there, and real
    // links start at 1.
    LinkDir[0] = {a, b, w};
    for (uint16 i = 1; i < a; i++) {
        uint8 rec[HLP_LINK_SIZE];
        if (!readExact(file, rec, sizeof rec)) {
            freeTables();
            return 0;
        }
        LinkDir[i] = {be16(rec), be16(rec + 2), be16(rec + 4)};
        // Both fields index HelpContents, so checking them here lets later code use them directly.
        if (LinkDir[i].menuEntry >= b || LinkDir[i].firstBlock >= b) {
            TRACE(TR_GENERAL, "Help link %u names a contents entry past %u.\n", i, b);
            freeTables();
            return 0;
        }
    }
    for (uint16 i = 0; i < b; i++) {
        uint8 rec[HLP_CONTENTS_SIZE];
        if (!readExact(file, rec, sizeof rec)) {
            freeTables();
            return 0;
        }
        hlpContents_t *c = &HelpContents[i];
        c->type = be16(rec);
        c->next = be16(rec + 2);
        c->offset = be32(rec + 4);
        c->lines = be32(rec + 8);
        // The title may fill all 48 bytes without a terminator, so it must be printed with a
        // length limit.
        memcpy(c->title, rec + 12, HLP_TITLE_SIZE);
        if (c->next >= b) {
            TRACE(TR_GENERAL, "Help block %u continues at %u, past %u.\n", i, c->next, b);
            freeTables();
            return 0;
        }
    }
    return 1;
}

int CountButtons()
{
    int n = 0;
    uint16 b = LinkDir != nullptr ? LinkDir[0].menuEntry : 0;
    for (uint16 i = 0; i < b; i++)
        if (HelpContents[i].type == HLP_TYPE_MENU)
            n++;
    return n;
}

// Returns the first menu entry, visible or hidden, at or after start. B is at most 65535, so the
// highest index is 65534 and HLP_NO_ITEM cannot be mistaken for an entry.
uint16 get_menu_item(uint16 start)
{
    uint16 b = LinkDir != nullptr ? LinkDir[0].menuEntry : 0;
    for (uint32 i = start; i < b; i++)
        if (HelpContents[i].type == HLP_TYPE_MENU || HelpContents[i].type == HLP_TYPE_MENU_HIDDEN)
            return (uint16)i;
    return HLP_NO_ITEM;
}

// When several links name the same contents entry, the first one wins.
int GetLinkIndex(uint16 key)
{
    uint16 a = LinkDir != nullptr ? LinkDir[0].unused : 0;
    for (uint16 i = 1; i < a; i++)
        if (LinkDir[i].menuEntry == key)
            return i;
    return -1;
}

// Works in two passes over the chain: the first checks the blocks and adds up their lines, the
// second reads them into one buffer of exactly that size. HelpTextLines is 0 unless the whole text
// was read.
char *GetHelpText(uint16 menuEntry)
{
    HelpTextLines = 0;
    int link = GetLinkIndex(menuEntry);
    if (link < 0 || helpfile == nullptr)
        return nullptr;
    uint16 b = LinkDir[0].menuEntry;
    uint64 w = (uint64)HelpLineWidth;
    uint8 *seen = (uint8 *)HV_MALLOC(b > 0 ? b : 1);
    if (seen == nullptr)
        return nullptr;
    memset(seen, 0, b > 0 ? b : 1);
    // Walk the chain once to add up and check every block: each lies inside the file and none
    // comes twice (a chain that loops back would never end).
    uint64 total = 0;
    bool ok = true;
    for (uint16 i = LinkDir[link].firstBlock;;) {
        // The range test must come first, as it guards the access to seen.
        if (i >= b || seen[i]) {
            ok = false;
            break;
        }
        seen[i] = 1;
        const hlpContents_t *c = &HelpContents[i];
        uint64 bytes = (uint64)c->lines * w;
        // The offset is tested first so that the subtraction cannot wrap. In a file of 10000 bytes
        // with W = 80, a block at 9000 may have 12 lines (960 bytes) but not 13 (1040).
        if ((uint64)c->offset > gFileSize || bytes > gFileSize - c->offset) {
            ok = false;
            break;
        }
        total += c->lines;
        // A next of 0 ends the chain, so contents entry 0 can start a text but never continue one.
        if (c->next == 0)
            break;
        i = c->next;
    }
    HV_FREE(seen);
    // Different blocks may overlap in the file, so the sum is limited too, which bounds the
    // allocation by the file's size. A topic without lines is refused as well.
    if (!ok || total * w > gFileSize || total == 0) {
        TRACE(TR_GENERAL, "Help text of entry %u refused (blocks outside the file or looping).\n",
              menuEntry);
        return nullptr;
    }
    char *text = (char *)HV_MALLOC((size_t)(total * w) + 1);
    if (text == nullptr)
        return nullptr;
    uint64 at = 0;
    for (uint16 i = LinkDir[link].firstBlock;;) {
        const hlpContents_t *c = &HelpContents[i];
        size_t n = (size_t)((uint64)c->lines * w);
        if (fseek(helpfile, (long)c->offset, SEEK_SET) != 0 || !readExact(helpfile, text + at, n)) {
            HV_FREE(text);
            return nullptr;
        }
        at += n;
        if (c->next == 0)
            break;
        i = c->next;
    }
    text[at] = '\0';
    HelpTextLines = (uint32)total;
    return text;
}

static const char *fileName(int kind)
{
    return kind == HLP_KIND_GUI ? "hvkig.hlp" : "hvkc.hlp";
}

static void buildPath(const char *dir, const char *lang, int kind, char *path, size_t size)
{
    size_t n = strlen(dir);
    snprintf(path, size, "%s%s%s/%s", dir, n > 0 && dir[n - 1] == '/' ? "" : "/", lang,
             fileName(kind));
}

// The directory is taken from the options, then from HVK_DIR, then from the fixed default; an
// empty value counts as unset.
void hlpHelpPath(int kind, char *path, size_t size)
{
    const char *dir = nullptr;
    if (optionObjectP != nullptr) {
        const clientOptions *o = optionObjectP->optGetOptionP(optionObjectP);
        if (o != nullptr && o->hv_dir[0] != '\0')
            dir = o->hv_dir;
    }
    if (dir == nullptr)
        dir = getenv("HVK_DIR");
    if (dir == nullptr || dir[0] == '\0')
        dir = "/usr/holv";
    char lang[64] = "en_US";
    const char *env = getenv("LANG");
    if (env != nullptr && env[0] != '\0') {
        // The codeset is cut off: "de_DE.UTF-8" gives "de_DE". A name of 64 or more characters
        // leaves "en_US" in place.
        size_t n = strcspn(env, ".");
        // A language that could leave the help directory is not used as a path part.
        if (n > 0 && n < sizeof lang && memchr(env, '/', n) == nullptr) {
            memcpy(lang, env, n);
            lang[n] = '\0';
        }
    }
    // "C", "POSIX" and "C.<codeset>" name no language: their texts are the English ones, as the
    // catalogue's are, so a cron job or a fresh machine gets help without a warning.
    if (strcmp(lang, "C") == 0 || strcmp(lang, "POSIX") == 0)
        strcpy(lang, "en_US");
    buildPath(dir, lang, kind, path, size);
    // The fallback is tried only for another language; if the English file is missing too, the
    // open in InitHelp fails and reports it.
    if (psAccess(path, PS_R_OK) != 0 && strcmp(lang, "en_US") != 0) {
        nlprintf(1110, path);
        buildPath(dir, "en_US", kind, path, size);
    }
}

// The initialized flag changes only at the very end, so after a failure the next Help call tries
// again from the start.
int InitHelp(int kind)
{
    char path[4096];
    hlpHelpPath(kind, path, sizeof path);
    helpfile = fopen(path, "rb");
    if (helpfile == nullptr) {
        nlprintf(1110, path);
        return -1;
    }
    if (!retrieve_toc(helpfile)) {
        nlprintf(1111);
        fclose(helpfile);
        helpfile = nullptr;
        return -1;
    }
    HelpLineWidth = LinkDir[0].firstBlock;
    int count = CountButtons();
    HelpIndex = (uint16 *)HV_MALLOC(sizeof(uint16) * (count > 0 ? count : 1));
    if (HelpIndex == nullptr) {
        nlprintf(1111);
        freeTables();
        fclose(helpfile);
        helpfile = nullptr;
        return -1;
    }
    uint16 next = 0;
    HelpIndexCount = 0;
    while (HelpIndexCount < count) {
        uint16 hit = get_menu_item(next);
        if (hit == HLP_NO_ITEM)
            break;
        HelpIndex[HelpIndexCount++] = hit;
        next = (uint16)(hit + 1);
        if (next == 0)
            break;
    }
    helpIsNotInitialized = 0;
    return 0;
}

// The number shown is the position in HelpIndex, which Help expects back negated as the answer.
void DispHelpIndex(int first, int count)
{
    nlprintf(11162);
    for (int i = first; i < HelpIndexCount && i < first + count; i++)
        printf("            %2d - %.*s\n", i, HLP_TITLE_SIZE, HelpContents[HelpIndex[i]].title);
    printf("\n");
}

void DispHelpText(char *text, int rows)
{
    int page = rows - 2;
    if (page < 1)
        page = 1;
    uint32 lines = HelpTextLines;
    uint32 i = 0;
    int shown = 0;
    while (i < lines) {
        printf("%.*s\n", HelpLineWidth, text + (size_t)i * (size_t)HelpLineWidth);
        fflush(stdout);
        i++;
        shown++;
        // Tested before the page limit, so a text that ends exactly at the bottom of a page gets
        // the closing message and no prompt for more.
        if (i == lines) {
            printf("\n");
            nlprintf(11164);
            fflush(stdout);
            printf("\n");
            gUi.checkResp(11164);
            return;
        }
        if (shown == page) {
            printf("\n");
            nlprintf(11163);
            fflush(stdout);
            printf("\n");
            if (gUi.checkResp(11163) != 1)
                return;
            gUi.clearScreen();
            // The last line of a page comes again at the top of the next, so the reader keeps
            // the thread (a one-line page moves on instead).
            if (page > 1)
                i--;
            shown = 0;
        }
    }
}

void HelpCleanup() {}

// Setting the flag back is what makes the next Help call load the file again.
void hlpUnload()
{
    freeTables();
    if (helpfile != nullptr)
        fclose(helpfile);
    helpfile = nullptr;
    HelpLineWidth = 0;
    HelpTextLines = 0;
    helpIsNotInitialized = 1;
}

// The kind matters only for the call that loads the file; later calls use what is already loaded.
int Help(int kind)
{
    if (helpIsNotInitialized && InitHelp(kind) != 0)
        return -1;
    int top = 0;
    for (;;) {
        int32 rows = 0, cols = 0;
        // Asked anew for every menu, so a resized terminal takes effect at the next round.
        gUi.screenSize(&rows, &cols);
        int page = (int)rows - 5;
        if (page < 1) {
            nlprintf(1123);
            return 0;
        }
        // Keeps HelpIndexCount - page from going negative when paging back from the top.
        if (page > HelpIndexCount)
            page = HelpIndexCount;
        gUi.clearScreen();
        DispHelpIndex(top, page);
        // Answers: 1 quits, 2 pages forward, 3 pages back, and 0 or a negative number selects
        // entry -r.
        int r = gUi.checkResp(11162);
        if (r == 1) {
            gUi.clearScreen();
            return 0;
        }
        if (r == 2) {
            // With 40 entries and a page of 18, forward goes 0, 18, 36 and then back to 0;
            // backward from 0 goes to 22, 4 and 0.
            top += page;
            if (top >= HelpIndexCount)
                top = 0;
        } else if (r == 3) {
            if (top == 0)
                top = HelpIndexCount - page;
            else
                top = top - page > 0 ? top - page : 0;
        } else if (r <= 0 && -r < HelpIndexCount) {
            gUi.clearScreen();
            char *text = GetHelpText(HelpIndex[-r]);
            // A topic that cannot be read ends the viewer instead of returning to the menu, yet
            // the result is still 0.
            if (text == nullptr) {
                nlprintf(1097);
                return 0;
            }
            DispHelpText(text, (int)rows);
            HV_FREE(text);
        } else {
            // Any other answer sounds the bell and blanks the input line, and the loop shows the
            // menu again.
            printf("\r\a%79s\r", "");
            fflush(stdout);
        }
    }
    (void)trSrcFile;
}
