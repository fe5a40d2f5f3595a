// The generated keyword, option and default tables checked row by row against optcat.tbl.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "common/opt/optcallb.h"
#include "common/opt/optobj.h"
#include "common/opt/optvalid.h"

namespace {

// Compares the compiled option tables with the text catalogue they should agree with.
// ReadCatalogue splits the file into rows of 13 trimmed columns, and the helpers after it turn a
// column's wording into the type, parameters, bit mask, callback or default that the table should
// hold. The first test walks the rows in order beside the keyword table and looks up each option
// row by id. The others check the option table against itself and the layout of clientOptions, and
// try the defaults on a bare record.
std::string Trim(const std::string &s)
{
    // For a string of blanks a is npos, and substr from npos would throw, so that case is answered
    // with an empty string.
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Splits at sep and trims the pieces. Empty pieces are dropped, so a run of blanks yields no empty
// words and "a, b" split at the comma gives a and b.
std::vector<std::string> Words(const std::string &s, char sep = ' ')
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string w;
    while (std::getline(in, w, sep))
        if (!Trim(w).empty())
            out.push_back(Trim(w));
    return out;
}

struct CatRow {
    // By index: 0 keyword, 1 minimum length, 2 id, 3 value type, 4 rule, 5 parameters, 6 transform
    // and callback, 7 valid modes, 8 clients, 9 environments, 10 administered, 11 default, 12 a
    // dash if the option has no field. A column inserted in the catalogue shifts these numbers
    // throughout the tests.
    std::vector<std::string> c;   // the 13 columns
    const std::string &kw() const { return c[0]; }
};

std::vector<CatRow> ReadCatalogue()
{
    // HV_SOURCE_DIR must come from the build as a string literal, so the file is found whatever
    // the working directory is.
    std::string path = std::string(HV_SOURCE_DIR) + "/common/opt/optcat.tbl";
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::vector<CatRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        // A data row starts with a bar and a blank. That passes over running text and a ruler line
        // such as |---|, and the second test drops the heading row.
        if (line.rfind("| ", 0) != 0 || line.rfind("| Keyword", 0) == 0)
            continue;
        CatRow r;
        // Cuts off the outer bars: "| a | b |" has its last bar at index 8, so substr(1, 7) leaves
        // " a | b ". Without this the row would gain empty columns at its ends.
        std::string body = line.substr(1, line.rfind('|') - 1);
        size_t pos = 0;
        while (true) {
            size_t bar = body.find('|', pos);
            // After the last inner bar the count is npos, which takes the rest of the body.
            r.c.push_back(Trim(body.substr(pos, bar == std::string::npos ? bar : bar - pos)));
            if (bar == std::string::npos)
                break;
            pos = bar + 1;
        }
        // A row of another width is reported and left out, so later code can index column 12
        // without a check.
        EXPECT_EQ(r.c.size(), 13u) << line;
        if (r.c.size() == 13)
            rows.push_back(r);
    }
    return rows;
}

// Turns a list of names into a mask. The words any and all give the caller's full mask; otherwise
// the list is split at commas if it has one, else at blanks. "B, AD" becomes CLIENT_BACKUP |
// CLIENT_ADMIN.
uint32 Bits(const std::string &text, const std::map<std::string, uint32> &names, uint32 any)
{
    if (text == "any" || text == "all")
        return any;
    uint32 m = 0;
    for (const auto &w : Words(text, text.find(',') != std::string::npos ? ',' : ' ')) {
        EXPECT_TRUE(names.count(w)) << text;
        // An unknown name has already failed the test above; adding 0 avoids the exception at()
        // would throw.
        m |= names.count(w) ? names.at(w) : 0;
    }
    return m;
}

struct Expected {
    std::string type;
    // 0 means a single value and not an array.
    uint32 arraySize = 0;
};

// Translates the value column into a type name and array size, in the form optTypeName and
// row->arraySize give them.
Expected ValueType(const CatRow &r)
{
    std::string v = r.c[3], rule = r.c[4];
    // (program) does not name a type, so the rule decides: Toggle is an i32, StringLength a
    // 65-byte text, and other rules a text pointer.
    if (v == "(program)")
        v = rule == "Toggle" ? "i32" : rule == "StringLength" ? "text 65" : "text pointer";
    if (v == "(trace)")
        v = "text pointer";
    static const std::map<std::string, std::string> simple = {
        {"i16", "hvInt16Type"}, {"u16", "hvUint16Type"}, {"u16 mask", "hvUint16Type"},
        {"i32", "hvInt32Type"}, {"u32", "hvUint32Type"}, {"bool", "hvBoolType"},
        {"u8", "hvUint8Type"}, {"char", "charType"}, {"text pointer", "charPtrType"},
        {"statement list", "OptInclExclPtrType"}, {"exclude list", "OptDirExclPtrType"},
        {"domain list", "DomainEntryPtrType"}, {"name list", "FSnameEntryPtrType"},
        {"NetWare entries", "nwPasswordEntryPtrType"}, {"3 text pointers", "charPtrType"},
    };
    Expected e;
    if (simple.count(v)) {
        e.type = simple.at(v);
        e.arraySize = v == "3 text pointers" ? 3 : 0;
    } else if (v.rfind("text ", 0) == 0) {
        e.type = "charType";
        // The length follows the five characters of "text ", so "text 65" gives 65.
        e.arraySize = (uint32)std::stoul(v.substr(5));
    } else {
        // The type stays empty here, so the caller's type comparison fails too.
        ADD_FAILURE() << r.kw() << ": value " << v;
    }
    return e;
}

// Derives the two rule parameters from the wording of column 5. The forms are tried from the most
// specific to a plain number, and a part that is not given counts as 0.
void Parms(const CatRow &r, int32 *p1, int32 *p2)
{
    const std::string &p = r.c[5];
    *p1 = *p2 = 0;
    // Read wide and unsigned, then narrowed through uint32, so 4294967295 arrives as the bit
    // pattern of -1 and does not overflow the parse.
    unsigned long long a = 0, b = 0;
    char kind[16];
    if (p == "-")
        return;
    // Both numbers must be found for this form: "yes 1, no 0" gives 1 and 0.
    if (sscanf(p.c_str(), "yes %llu, no %llu", &a, &b) == 2) {
    } else if (sscanf(p.c_str(), "%15[a-z], function %llu", kind, &b) == 2) {
        // "include, function 3" gives 1 and 3; another word in front gives 2 as the first
        // parameter.
        a = strcmp(kind, "include") == 0 ? 1 : 2;
    } else if (p.rfind("..", 0) == 0) {
        // An open lower end: "..64" gives 0 and 64. This must be tested before the general range,
        // because stoull throws on text that starts with a dot.
        b = std::stoull(p.substr(2));
    } else if (p.find("..") != std::string::npos) {
        // stoull stops at the first dot, so "1..9999" gives 1 here, and the text after the two
        // dots gives 9999.
        a = std::stoull(p);
        b = std::stoull(p.substr(p.find("..") + 2));
    } else {
        a = std::stoull(p);
    }
    *p1 = (int32)(uint32)a;
    *p2 = (int32)(uint32)b;
}

// Maps the callback names used in the catalogue to the functions. A new callback has to be added
// here, or the table test stops at the first row that names it.
const std::map<std::string, optCallBack_t> &Callbacks()
{
    static const std::map<std::string, optCallBack_t> m = {
        {"optGeneralCallBack", optGeneralCallBack}, {"optDomainCallBack", optDomainCallBack},
        {"optMountPointCallBack", optMountPointCallBack}, {"optFsTypeCallBack", optFsTypeCallBack},
        {"optUserGroupCallBack", optUserGroupCallBack},
        {"optLanguageCallBack", optLanguageCallBack},
        {"optMachineNameCallBack", optMachineNameCallBack},
        {"optLogRetentionCallBack", optLogRetentionCallBack},
        {"optSchedRunsCallBack", optSchedRunsCallBack}, {"optFlagCallBack", optFlagCallBack},
        {"optMatchCharCallBack", optMatchCharCallBack}, {"optNWUserCallBack", optNWUserCallBack},
        {"optRevokeAccessCallBack", optRevokeAccessCallBack},
    };
    return m;
}

// The default the catalogue gives a field, checked against the field of a fresh object.
void CheckDefault(const CatRow &r, const optionTableEntry *row, const Expected &e,
                  clientOptions *v)
{
    // The cell's wording picks the comparison below. A note is dropped first: "4 (c)" loses its
    // last four characters and is checked as 4.
    std::string d = r.c[11];
    // Notes in parentheses; the environment, host name, client and system-file defaults
    // and the IPX socket bytes are written by their own code, not by the table.
    for (const char *note : {" (c)", " (v)", " (s)"})
        if (d.size() > 4 && d.find(note) != std::string::npos)
            d.erase(d.find(note), 4);
    if (d == "-" || d[0] == '(' || d.find("(b)") != std::string::npos)
        return;
    // The address of this option's field inside v, read below with the width its type calls for.
    const char *f = (const char *)optFieldP(v, row);
    ASSERT_NE(f, nullptr) << r.kw();
    SCOPED_TRACE(r.kw() + " default " + d);
    if (d == "null" || d == "empty list") {
        EXPECT_EQ(*(void *const *)f, nullptr);
    } else if (d == "empty" || d == "zero") {
        // Checks the whole array, not just the first byte, so leftovers behind the terminator are
        // caught. A size of 0 still checks one byte.
        for (uint32 i = 0; i < std::max<uint32>(e.arraySize, 1); i++)
            EXPECT_EQ(f[i], 0) << "byte " << i;
    } else if (d.size() >= 2 && d[0] == '"') {
        EXPECT_EQ(std::string(f), d.substr(1, d.size() - 2));
    } else if (d.size() == 3 && d[0] == '\'') {
        EXPECT_EQ(*f, d[1]);
    } else {
        // Base 0 lets the catalogue write numbers in decimal or with a 0x prefix.
        long long n = std::stoll(d, nullptr, 0);
        long long got = 0;
        // Reading a 16-bit field as 32 bits would mix in its neighbour. Unsigned types are widened
        // unsigned, so 0xFFFF compares as 65535 and not -1.
        if (e.type == "hvInt16Type") got = *(const int16 *)f;
        else if (e.type == "hvUint16Type") got = *(const uint16 *)f;
        else if (e.type == "hvUint32Type") got = *(const uint32 *)f;
        else if (e.type == "hvUint8Type") got = *(const uint8 *)f;
        else got = *(const int32 *)f;
        EXPECT_EQ(got, n);
    }
}

TEST(OptCatalogue, TablesMatchTheCatalogueFile)
{
    std::vector<CatRow> rows = ReadCatalogue();
    // An exact count, so that a row lost in parsing cannot pass unnoticed. It has to be changed
    // when a keyword is added or removed.
    ASSERT_EQ(rows.size(), 193u);
    // No statement is applied to this object, so its fields still hold the defaults that
    // CheckDefault expects.
    optionObject *obj = new_optionObject(ctCLBackup, nullptr);
    ASSERT_NE(obj, nullptr);

    static const std::map<std::string, uint32> envs = {
        {"ENV_DOS", ENV_DOS}, {"ENV_NETWARE", ENV_NETWARE}, {"ENV_UNIX", ENV_UNIX},
        {"ENV_WINNT", ENV_WINNT}, {"ENV_MACOS", ENV_MACOS}, {"ENV_RBS", ENV_RBS},
        {"ENV_RBSGUI", ENV_RBSGUI}, {"ENV_SPACEMGT", ENV_SPACEMGT},
        {"ENV_LARGEBUFFERS", ENV_LARGEBUFFERS}, {"other", ENV_OTHER}};
    static const std::map<std::string, uint32> clients = {
        {"B", CLIENT_BACKUP}, {"AD", CLIENT_ADMIN}, {"GB", CLIENT_GUIBACKUP},
        {"GA", CLIENT_GUIADMIN}, {"GS", CLIENT_GUISCHED}, {"SM", CLIENT_SPACEMGT},
        {"API", CLIENT_API}, {"DC", CLIENT_DICAD}, {"DA", CLIENT_DIAGENT}};

    size_t i = 0;
    // The index i moves on once per catalogue row, so a keyword out of place makes the comparisons
    // after it fail as well.
    for (const CatRow &r : rows) {
        SCOPED_TRACE(r.kw());
        // Keyword table: same order, minimum, id and administered flag.
        const optSharedTableEntry *k = &optSharedOptionTable[i++];
        EXPECT_STREQ(k->keyword, r.kw().c_str());
        EXPECT_EQ(k->minLen, std::stoi(r.c[1]));
        EXPECT_EQ(k->id, std::stoi(r.c[2]));
        EXPECT_EQ(k->flags, r.c[10] == "yes" ? OPT_KW_ADMINISTERED : 0u);

        const optionTableEntry *row = optGetRowById(obj, (uint16)std::stoi(r.c[2]));
        // Stops here, because the checks below read through row.
        ASSERT_NE(row, nullptr);
        Expected e = ValueType(r);
        EXPECT_STREQ(optTypeName(row->type), e.type.c_str());
        EXPECT_EQ(row->arraySize, e.arraySize);
        EXPECT_STREQ(optRuleName(row->rule), ("rule" + r.c[4]).c_str());

        std::string transform = "transformNone", callback = "optGeneralCallBack";
        // The column can name a transform, a callback or both, separated by a comma and in either
        // order. Backticks are removed, and the prefix transform tells the two apart. What is not
        // named keeps its default.
        if (r.c[6] != "-")
            for (auto w : Words(r.c[6], ',')) {
                w.erase(std::remove(w.begin(), w.end(), '`'), w.end());
                (w.rfind("transform", 0) == 0 ? transform : callback) = w;
            }
        EXPECT_STREQ(optTransformName(row->transform), transform.c_str());
        ASSERT_TRUE(Callbacks().count(callback)) << callback;
        EXPECT_EQ(row->callback, Callbacks().at(callback)) << callback;

        int32 p1, p2;
        Parms(r, &p1, &p2);
        if (r.c[4] == "IpxAddress" || r.c[4] == "IpxSocket")
            p2 = (int32)e.arraySize;    // the rule reads exactly the field's width of digits
        EXPECT_EQ(row->parm1, p1);
        EXPECT_EQ(row->parm2, p2);

        // Each letter adds one mode: "CS" is VALID_COMBINED | VALID_SYSTEM. An unknown letter adds
        // 0x100 and is not silently dropped.
        uint32 valid = 0;
        if (r.c[7] == "any")
            valid = VALID_ANY;
        else if (r.c[7] != "-")
            for (char ch : r.c[7])
                valid |= ch == 'C' ? VALID_COMBINED : ch == 'S' ? VALID_SYSTEM
                       : ch == 'U' ? VALID_USER : ch == 'I' ? VALID_INCLEXCL
                       : ch == 'D' ? VALID_DFSINCLEXCL : 0x100;
        EXPECT_EQ(row->validMode, valid);
        EXPECT_EQ(row->clientType, Bits(r.c[8], clients, CLIENT_ANY));
        // This phrase has to be caught before Bits, which would take its words for environment
        // names.
        uint32 env = r.c[9] == "all but ENV_UNIX" ? ENV_ANY & ~ENV_UNIX
                                                  : Bits(r.c[9], envs, ENV_ANY);
        EXPECT_EQ(row->environment, env);

        if (r.c[12] == "-") {
            // An offset of 0 means that the option has no field, so no option can use a field at
            // the very start of clientOptions.
            EXPECT_EQ(row->valueLoc, 0u);
        } else {
            EXPECT_NE(row->valueLoc, 0u);
            CheckDefault(r, row, e, obj->values);
        }
    }
    // After the loop i is the number of catalogue rows, so the end marker must stand exactly
    // there; a keyword missing from the catalogue would be found in its place.
    EXPECT_EQ(optSharedOptionTable[i].id, OPT_LASTENTRY);
    delete_optionObject(obj);
}

// Ids are unique in the option table, every keyword's id has a row and every row a keyword,
// and every field lies inside the values record.
TEST(OptCatalogue, OptionTableIsConsistent)
{
    std::set<uint16> keywordIds;
    for (const optSharedTableEntry *k = optSharedOptionTable; k->id < OPT_LASTENTRY; k++)
        keywordIds.insert(k->id);
    std::set<uint16> rowIds;
    // Declared outside the loop because the end row it stops at is checked afterwards.
    const optionTableEntry *row = optionTable;
    for (; row->id < OPT_LASTENTRY; row++) {
        SCOPED_TRACE(row->id);
        // The second member is false if the id was already in the set, which is how a duplicate is
        // found.
        EXPECT_TRUE(rowIds.insert(row->id).second);
        EXPECT_GE(row->id, 101);
        EXPECT_LE(row->id, 437);
        EXPECT_TRUE(keywordIds.count(row->id));
        // Bytes the field occupies: a 65-byte text gives 65, three text pointers give three times
        // the pointer size. Type codes from OptInclExclPtrType up are taken to be pointers, so a
        // new type must be placed in the enum accordingly; the remaining types count as 4 bytes.
        size_t width = row->type == charType ? std::max<uint32>(row->arraySize, 1)
                     : row->type == charPtrType ? sizeof(char *) * std::max<uint32>(row->arraySize, 1)
                     : row->type == hvInt16Type || row->type == hvUint16Type ? 2
                     : row->type == hvUint8Type ? 1
                     : row->type >= OptInclExclPtrType ? sizeof(void *) : 4;
        if (row->valueLoc != 0) {
            EXPECT_LE(row->valueLoc + width, sizeof(clientOptions));
        }
        // A copy bounded by parm 2 must fit the field.
        if (row->type == charType && row->arraySize > 0 &&
            (row->rule == ruleStringLength || row->rule == ruleQuotedStringLength ||
             row->rule == ruleAbsolutePath)) {
            EXPECT_LE((uint32)row->parm2, row->arraySize);
        }
        if (row->rule == ruleMinMax || row->rule == ruleDefMinMax) {
            // Range rules are allowed on 16-bit and 32-bit integers only.
            EXPECT_TRUE(row->type == hvInt16Type || row->type == hvUint16Type ||
                        row->type == hvInt32Type || row->type == hvUint32Type);
        }
    }
    EXPECT_EQ(rowIds, keywordIds);
    // There are 193 keywords but 192 distinct ids, so one id serves two keywords.
    EXPECT_EQ(rowIds.size(), 192u);
    EXPECT_EQ(row->rule, (uint32)ruleLast);
    // optOptTableEntries counts the end row too: 192 options plus 1.
    EXPECT_EQ((uint32)(row - optionTable) + 1, optOptTableEntries);
    // Shared fields.
    auto loc = [](uint16 id) {
        for (const optionTableEntry *r = optionTable; r->id < OPT_LASTENTRY; r++)
            if (r->id == id) return r->valueLoc;
        // The cast makes both return types equal, as a lambda with a deduced return type requires.
        return (size_t)0;
    };
    // Ties the node name group to a real offset; the next two lines show that the other keywords
    // write the same field.
    EXPECT_EQ(loc(OPT_NODENAME), offsetof(clientOptions, nodeName));
    EXPECT_EQ(loc(OPT_MACHINENAME), loc(OPT_NODENAME));
    EXPECT_EQ(loc(OPT_VIRTUALNODENAME), loc(OPT_NODENAME));
    EXPECT_EQ(loc(OPT_QUIET), loc(OPT_VERBOSE));
    EXPECT_EQ(loc(OPT_SLOWINCREMENTAL), loc(OPT_MEMORYEFFICIENTBACKUP));
    EXPECT_EQ(loc(OPT_FILESPACE), loc(OPT_VIRTUALMOUNTPOINT));
    // Include and exclude statements share one list, while EXCLUDE.DIR has a list of its own.
    EXPECT_EQ(loc(OPT_INCLUDE), offsetof(clientOptions, fileInExList));
    EXPECT_EQ(loc(OPT_EXCLUDE_FILE_SPACEMGMT), offsetof(clientOptions, fileInExList));
    EXPECT_EQ(loc(OPT_EXCLUDE_DIR), offsetof(clientOptions, dirExList));
    EXPECT_EQ(loc(OPT_PASSWORD), offsetof(clientOptions, curVerifier));
    EXPECT_EQ(loc(OPT_DIRMC), offsetof(clientOptions, dirMC.mcName));
}

// Re-defaulting before an options file keeps the creation-only formats but resets the rest.
TEST(OptCatalogue, CreationOnlyDefaults)
{
    // A zeroed record without an option object is enough, since the function works on the values
    // alone.
    clientOptions *v = (clientOptions *)calloc(1, sizeof(clientOptions));
    ASSERT_NE(v, nullptr);
    // The second argument is 1 for creation, which writes every default checked here, and 0 for a
    // later pass, which leaves the creation-only fields as they are.
    optApplyCatalogueDefaults(v, 1);
    EXPECT_STREQ(v->shmqueuename, "\\QUEUES\\HOLV\\HVKSERV");
    EXPECT_STREQ(v->namedpipename, "\\PIPE\\HVKSERV");
    EXPECT_EQ(v->txnbytelimit, 2072576);
    // Each field gets a value other than its default, so the pass below shows whether it was kept
    // or reset.
    v->dateformat = 3;
    v->numberformat = 2;
    strcpy(v->shmqueuename, "Q");
    v->tracemax = 5 * 1024;
    strcpy(v->hvkcdefaultcommand, "INCR");
    optApplyCatalogueDefaults(v, 0);
    EXPECT_EQ(v->dateformat, 3);
    EXPECT_EQ(v->numberformat, 2);
    EXPECT_STREQ(v->shmqueuename, "Q");
    EXPECT_EQ(v->tracemax, 0);
    EXPECT_STREQ(v->hvkcdefaultcommand, "LOOP");
    optApplyCatalogueDefaults(v, 1);
    EXPECT_EQ(v->dateformat, 0);
    // A null record must be tolerated; coming back from the call is the whole check.
    optApplyCatalogueDefaults(nullptr, 1);
    free(v);
}

}  // namespace
