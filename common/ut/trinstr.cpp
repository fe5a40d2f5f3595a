// Instrumentation reports: elapsed time charged to named sections by the client, API and detailed samples.
#include <cstdarg>
#include <cstring>
#include "common/ut/timer.h"
#include "common/ut/trace.h"
#include "common/ut/trint.h"

// Turns numbered sample calls into elapsed time per section, in three independent tables: client,
// API and detailed. Sample 0 sets a time base and clears the totals; each later sample adds an
// interval to one section, and the last sample in a table also writes the summary. The client and
// API forms share one routine and charge the time since the previous sample, while the detailed
// form measures from marks kept in the sections. Times are held in microseconds and converted only
// when printed. A sample taken while output is not possible changes nothing.
static const char trSrcFile[] = "trinstr.cpp";

typedef struct trSection_t {
    const char *name;
    double total;     // microseconds
    uint32 count;
    double mark;      // microseconds; detailed report only
} trSection_t;

// The sample code passed by a caller is the index into one of these tables, and charged and marked
// are indexes into the matching section table. Reordering either table therefore changes what
// existing calls mean. The first entry must stay the start and the last must stay the one that
// triggers the final report.
typedef struct trSample_t {
    const char *name;
    int charged;      // section charged, -1 for the sample that starts the report
    int marked;       // section marked (detailed report only), -1 for none
} trSample_t;

static const char trRule[] = "\n------------------------------------------------------------------\n";
static const char trVerboseHeading[] =
    "\nTimes (sec) and difference from previous time (msec):\n"
    "Sample                   Current   Difference  Updated Section  Updated Time\n";
static const char trFinalHeading[] = "\n\nFinal Instrumentation statistics\n\nElapsed time";
static const char trFinalDetailHeading[] =
    "\n\nFinal Detailed Instrumentation statistics\n\nElapsed time";
static const char trTableHeading[] =
    "\nSection      Total Time(sec)  Average Time(msec)  Frequency used\n";

static trSection_t clientSections[] = {
    {"Client", 0, 0, 0}, {"Server", 0, 0, 0}, {"Network Send", 0, 0, 0}, {"Network Recv", 0, 0, 0}
};
// With samples at 0, 1.0, 1.2, 3.2, 3.5 and 4.0 sec, Client gets 1.0 + 0.5, Network Send 0.2,
// Server 2.0 and Network Recv 0.3.
static const trSample_t clientSamples[] = {
    {"Entry", -1, -1},
    {"Before Network Send", 0, -1},
    {"After Network Send", 2, -1},
    {"Before Network Recv", 1, -1},
    {"After Network Recv", 3, -1},
    {"Exit", 0, -1}
};

static trSection_t apiSections[] = {
    {"In session", 0, 0, 0}, {"In transaction", 0, 0, 0}, {"In send object", 0, 0, 0},
    {"In query", 0, 0, 0}, {"In get data", 0, 0, 0}, {"In get object", 0, 0, 0}
};
static const trSample_t apiSamples[] = {
    {"Session init", -1, -1},
    {"Start txn", 1, -1}, {"End txn", 0, -1},
    {"Start send obj", 2, -1}, {"End send obj", 1, -1},
    {"Start query", 3, -1}, {"End query", 0, -1},
    {"Start get data", 4, -1}, {"End get data", 0, -1},
    {"Start get obj", 5, -1}, {"End get obj", 4, -1},
    {"Terminate", 0, -1}
};

// Positions in detailSections that the code names directly; they have to move together with the
// rows of that table.
enum { DS_CLIENT_SETUP = 1, DS_TXN = 5, DS_CLEANUP = 12 };
static trSection_t detailSections[] = {
    {"Client", 0, 0, 0}, {"Client Setup", 0, 0, 0}, {"Process Dirs", 0, 0, 0},
    {"Solve Tree", 0, 0, 0}, {"Compute", 0, 0, 0}, {"Transaction", 0, 0, 0},
    {"BeginTxn Verb", 0, 0, 0}, {"File I/O", 0, 0, 0}, {"Compression", 0, 0, 0},
    {"Data Verb", 0, 0, 0}, {"Confirm Verb", 0, 0, 0}, {"EndTxn Verb", 0, 0, 0},
    {"Client Cleanup", 0, 0, 0}
};
// Each activity has a sample before it (charges the transaction, marks the activity) and one
// after it (charges the activity, marks the transaction).
static const trSample_t detailSamples[] = {
    {"Entry", -1, DS_CLIENT_SETUP},
    {"Before Process Dirs", DS_TXN, 2},   {"After Process Dirs", 2, DS_TXN},
    {"Before Solve Tree", DS_TXN, 3},     {"After Solve Tree", 3, DS_TXN},
    {"Before Compute", DS_TXN, 4},        {"After Compute", 4, DS_TXN},
    {"Before BeginTxn Verb", DS_TXN, 6},  {"After BeginTxn Verb", 6, DS_TXN},
    {"Before File I/O", DS_TXN, 7},       {"After File I/O", 7, DS_TXN},
    {"Before Compression", DS_TXN, 8},    {"After Compression", 8, DS_TXN},
    {"Before Data Verb", DS_TXN, 9},      {"After Data Verb", 9, DS_TXN},
    {"Before Confirm Verb", DS_TXN, 10},  {"After Confirm Verb", 10, DS_TXN},
    {"Before EndTxn Verb", DS_TXN, 11},   {"After EndTxn Verb", 11, DS_TXN},
    {"Exit", DS_CLEANUP, 0}
};

#define COUNT_OF(a) (sizeof(a) / sizeof((a)[0]))

static timeValue apiTimeBase;
static timeValue detailTimeBase;
// The general and the API report share the time of their previous sample.
static double prevSampleTime;

// A report is collected and written as one text.
struct trReport {
    char text[4096];
    size_t len = 0;
    void add(const char *fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, fmt);
        // vsnprintf returns the length it wanted, not what it stored. On a cut text len stops at
        // 4095, leaving room for the NUL, and later calls add nothing; a negative result leaves
        // len as it was.
        int n = vsnprintf(text + len, sizeof(text) - len, fmt, args);
        va_end(args);
        if (n > 0)
            len += (size_t)n < sizeof(text) - len ? (size_t)n : sizeof(text) - len - 1;
    }
    void write()
    {
        if (len > 0)
            trOutRaw(text, len);
        len = 0;
    }
};

static void wrongState(unsigned code, const char *flagName)
{
    char text[128];
    // The result can exceed the buffer when the text is cut, so the length written is taken from
    // the stored text.
    int n = snprintf(text, sizeof(text), "wrong state: %u for trace %s\n", code, flagName);
    if (n > 0)
        trOutTS(text, strlen(text));
}

static void clearSections(trSection_t *sections, size_t count)
{
    for (size_t i = 0; i < count; i++)
        sections[i].total = sections[i].count = sections[i].mark = 0;
}

static void entry(const char *entryText)
{
    if (!Trace[TR_INSTR_VERBOSE])
        return;
    trReport r;
    r.add("%s%s%s", trVerboseHeading, trRule, entryText);
    r.write();
}

static double sinceBase(const timeValue *base)
{
    timeValue now;
    GetTod(&now);
    return SubTod(&now, base);
}

// Prints the rows first to last, both included. rowFormat must take a string, two doubles and an
// unsigned, in that order, because the compiler cannot check a format passed in as a variable.
static void finalReport(trReport &r, const char *heading, double t, const trSection_t *sections,
                        size_t first, size_t last, const char *rowFormat)
{
    r.add("%s", trRule);
    r.add("%s: %9.3lf sec\n", heading, t / 1000000.0);
    r.add("%s%s", trTableHeading, trRule);
    for (size_t i = first; i <= last; i++) {
        const trSection_t *s = &sections[i];
        // Microseconds to milliseconds per use: 3000000 over 4 uses gives 750.0. A section never
        // charged shows 0.0 instead of dividing by zero.
        double average = s->count ? s->total / 1000.0 / s->count : 0.0;
        char name[16];
        snprintf(name, sizeof(name), "%-14s", s->name);
        r.add(rowFormat, name, s->total / 1000000.0, average, s->count);
    }
    r.add("%s", trRule);
}

// The general and the API forms: each sample charges the time since the previous one.
static void sample(unsigned code, const trSample_t *samples, size_t sampleCount,
                   trSection_t *sections, size_t sectionCount, timeValue *base, int nameWidth,
                   const char *flagName, const char *entryText)
{
    trErrnoKeep keep;
    // Tested before any state changes, so the time of a skipped sample is not lost but falls to
    // the section of the next accepted one.
    if (!trCanOutPut())
        return;
    if (code >= sampleCount) {
        wrongState(code, flagName);
        return;
    }
    // Restarts the report; without it a second run in the same process would add to the totals of
    // the first.
    if (code == 0) {
        GetTod(base);
        prevSampleTime = 0.0;
        clearSections(sections, sectionCount);
        entry(entryText);
        return;
    }
    double t = sinceBase(base);
    double d = t - prevSampleTime;
    trSection_t *s = &sections[samples[code].charged];
    s->total += d;
    s->count++;
    prevSampleTime = t;
    trReport r;
    // Without the verbose flag the report stays empty for middle samples, and write then puts out
    // nothing.
    if (Trace[TR_INSTR_VERBOSE]) {
        char name[32];
        snprintf(name, sizeof(name), "%-*s", nameWidth, samples[code].name);
        char section[16];
        snprintf(section, sizeof(section), "%-14s", s->name);
        r.add("%s: %9.3lf   %9.1lf    %s   %9.3lf\n", name, t / 1000000.0, d / 1000.0, section,
              s->total / 1000000.0);
    }
    if (code == sampleCount - 1)
        finalReport(r, trFinalHeading, t, sections, 0, sectionCount - 1,
                    "%s  %9.3lf      %9.1lf       %9u\n");
    r.write();
}

void trPrintInstr(unsigned code)
{
    traceObj *t = getGlobalTraceObject();
    if (!t)
        return;
    sample(code, clientSamples, COUNT_OF(clientSamples), clientSections, COUNT_OF(clientSections),
           &t->timeBase, 20, "INSTR_CLIENT", "Entry\n");
}

void trPrintInstrAPI(unsigned code)
{
    // No test for the trace object is needed here, since the base is static and trCanOutPut
    // already answers false without an object.
    sample(code, apiSamples, COUNT_OF(apiSamples), apiSections, COUNT_OF(apiSections),
           &apiTimeBase, 19, "INSTR_API", "Enter hvkInit\n");
}

// Differs from sample in that an interval starts at the mark of the charged section. Example:
// Entry at 0, Before Process Dirs at 2 sec charges 2 to Client Setup; After Process Dirs at 5
// charges 3 to Process Dirs and marks Transaction; Before Solve Tree at 6 charges 1 to
// Transaction.
void trPrintInstrDetail(unsigned code)
{
    trErrnoKeep keep;
    traceObj *t = getGlobalTraceObject();
    if (!t || !trCanOutPut())
        return;
    if (code >= COUNT_OF(detailSamples)) {
        wrongState(code, "INSTR_CLIENT_DETAIL");
        return;
    }
    if (code == 0) {
        GetTod(&detailTimeBase);
        // Zero means no sample since Entry, which sends the next interval to Client Setup.
        // Clearing the sections also sets their marks to 0, so that interval starts at Entry.
        t->prevDetailSample = 0;
        clearSections(detailSections, COUNT_OF(detailSections));
        entry("Entry\n");
        return;
    }
    const unsigned exitCode = COUNT_OF(detailSamples) - 1;
    const trSample_t *smp = &detailSamples[code];
    double now = sinceBase(&detailTimeBase);
    // Until the first activity the time since Entry is set-up time; Exit charges the clean-up
    // from the moment the last activity handed back to the transaction.
    int charged = t->prevDetailSample == 0 ? DS_CLIENT_SETUP : smp->charged;
    // No sample marks the clean-up section, so its own mark stays 0 and would charge the whole run
    // to it.
    double start = code == exitCode ? detailSections[DS_TXN].mark : detailSections[charged].mark;
    trSection_t *s = &detailSections[charged];
    s->total += now - start;
    s->count++;
    // Every detailed sample names a section to mark, so the -1 used in the other tables never
    // becomes an index here. Exit marks section 0, which the final report leaves out by starting
    // at row 1.
    detailSections[smp->marked].mark = now;
    t->prevDetailSample = (int32)code;
    trReport r;
    if (Trace[TR_INSTR_VERBOSE]) {
        char name[32];
        snprintf(name, sizeof(name), "%-20s", smp->name);
        char section[16];
        snprintf(section, sizeof(section), "%-14s", s->name);
        r.add("%s  %9.3lf   %9.1lf    %s   %9.3lf\n", name, now / 1000000.0, (now - start) / 1000.0,
              section, s->total / 1000000.0);
    }
    if (code == exitCode)
        finalReport(r, trFinalDetailHeading, now, detailSections, 1, COUNT_OF(detailSections) - 1,
                    "%s  %9.3lf      %9.1lf      %9u\n");
    r.write();
}
