// Natural two-way merge sort: distribute ascending runs over two chains, merge them back, repeat.
#include "common/ut/sortbmrg.h"
#include "common/ut/switchp.h"

static const char trSrcFile[] = "sortbmrg.cpp";

namespace {

// One chain under construction: first record and last record.
struct Chain {
    ChainLink *head = nullptr;
    ChainLink *tail = nullptr;

    void append(ChainLink *p)
    {
        if (tail)
            tail->next = p;
        else
            head = p;
        tail = p;
    }

    // Takes the first record off the chain.
    ChainLink *pop()
    {
        ChainLink *p = head;
        head = p->next;
        if (!head)
            tail = nullptr;
        return p;
    }
};

} // namespace

ChainLink *sortBinMerge(ChainLink *first, sortCompare_t compare, void *context)
{
    if (!first || !first->next)
        return first;

    for (;;) {
        // Distribution: a record that is smaller than the tail of the current chain ends a run,
        // and the next run goes to the other chain.
        Chain chain[2];
        int cur = 0;
        ChainLink *p = first;
        while (p) {
            ChainLink *nextRec = p->next;
            if (chain[cur].tail && compare(chain[cur].tail, p, context) > 0)
                cur ^= 1;
            chain[cur].append(p);
            p = nextRec;
        }
        chain[0].tail->next = nullptr;
        if (!chain[1].head)
            return chain[0].head;       // one ascending run: sorted
        chain[1].tail->next = nullptr;

        // Merge the two chains back into one, keeping the current output run ascending as long
        // as either chain can continue it.
        Chain out;
        out.append(chain[compare(chain[0].head, chain[1].head, context) > 0 ? 1 : 0].pop());
        while (chain[0].head && chain[1].head) {
            SwitchProcess(0);
            int j = compare(chain[0].head, chain[1].head, context) > 0 ? 1 : 0;
            int k = j ^ 1;
            if (compare(chain[j].head, out.tail, context) >= 0) {
                out.append(chain[j].pop());
            } else if (compare(chain[k].head, out.tail, context) >= 0) {
                out.append(chain[k].pop());
                while (chain[k].head && compare(chain[k].head, out.tail, context) >= 0)
                    out.append(chain[k].pop());
            } else {
                out.append(chain[j].pop());     // both heads are smaller: a new run begins
            }
        }
        Chain &rest = chain[0].head ? chain[0] : chain[1];
        out.tail->next = rest.head;             // rest.head is already NULL-terminated
        first = out.head;
    }
}
