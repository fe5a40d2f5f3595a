// The link records, flags, mutex flag, recursive walks and the selection model of the tree.
#include <gtest/gtest.h>
#include "test/client/comgui/treefix.h"

TEST(TreeLinks, InsertionOrderLevelsAndSorting)
{
    DcgHierTreeLinks links;
    int a = 1, b = 2, c = 3, d = 4;
    // Without an anchor each node goes in front at level 1.
    S_TreeLink *first = links.cgInsSibling(nullptr, &a);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, links.cgGetRoot());
    EXPECT_EQ(1, links.cgGetNestingLevel(first));
    S_TreeLink *second = links.cgInsSibling(nullptr, &b);
    EXPECT_EQ(second, links.cgGetRoot());
    EXPECT_EQ(first, links.cgGetSibling(second));
    // An ordered list: the first as child, each following one after the previous.
    S_TreeLink *c1 = links.cgInsChild(first, &c);
    // With an anchor the new link goes directly behind it and takes its level and parent, unlike
    // the null anchor above, which puts it in front of the root.
    S_TreeLink *c2 = links.cgInsSibling(c1, &d);
    S_TreeLink *c3 = links.cgInsSibling(c2, &a);
    EXPECT_EQ(c1, links.cgGetChild(first));
    EXPECT_EQ(c2, links.cgGetSibling(c1));
    EXPECT_EQ(c3, links.cgGetSibling(c2));
    EXPECT_EQ(nullptr, links.cgGetSibling(c3));
    EXPECT_EQ(2, links.cgGetNestingLevel(c3));
    EXPECT_EQ(first, links.cgGetParent(c3));
    // Pets form a chain of their own beside the children, but they stand one level below their
    // owner just as a child would.
    S_TreeLink *p = links.cgInsPet(c1, &b);
    EXPECT_EQ(p, links.cgGetPet(c1));
    EXPECT_EQ(3, links.cgGetNestingLevel(p));
    EXPECT_EQ(c1, links.cgGetParent(p));
    EXPECT_EQ(nullptr, links.cgGetPet(nullptr));
    // Relinking in a new order; the levels stay.
    S_TreeLink *order[] = {c3, c1, c2};
    // Sorting has to rewrite the parent's first child as well as the sibling links. The old chain
    // had c2 pointing to c3; unless that link is cleared, the new order c3, c1, c2 would close
    // into a ring and a walk would not end.
    links.cgSortItemsFromList(order, 3, 1);
    EXPECT_EQ(c3, links.cgGetChild(first));
    EXPECT_EQ(c1, links.cgGetSibling(c3));
    EXPECT_EQ(c2, links.cgGetSibling(c1));
    EXPECT_EQ(nullptr, links.cgGetSibling(c2));
    EXPECT_EQ(2, links.cgGetNestingLevel(c3));
    EXPECT_EQ(sizeof(void *) * 6, sizeof(S_TreeLink));
}

TEST(BaseTree, FlagsMutexAndDrawingEngines)
{
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    EXPECT_TRUE(t.cgIsCollapsable(v));
    EXPECT_TRUE(t.cgIsNodeVisible(v));
    EXPECT_FALSE(t.cgIsExpanded(v));
    // Expanding sets two marks and collapsing clears just one of them: that the node was once
    // expanded stays recorded.
    t.cgSetExpand(v, 1);
    EXPECT_TRUE(t.cgIsExpanded(v));
    EXPECT_TRUE(t.cgWasExpandedPreviously(v));
    t.cgSetExpand(v, 0);
    EXPECT_FALSE(t.cgIsExpanded(v));
    EXPECT_TRUE(t.cgWasExpandedPreviously(v));
    t.cgSetMatch(v, 1);
    EXPECT_TRUE(t.cgIsMatch(v));
    t.cgSetVisibility(v, 0);
    EXPECT_FALSE(t.cgIsNodeVisible(v));
    t.cgSetCollapsable(v, 0);
    EXPECT_FALSE(t.cgIsCollapsable(v));

    EXPECT_EQ(1, t.cgObtainMutex());
    // The mutex acts as a plain flag without an owner count: a second request is refused with 0,
    // even from the same caller, and does not wait.
    EXPECT_EQ(0, t.cgObtainMutex());
    EXPECT_EQ(1, t.cgIsMutexLocked());
    t.cgReleaseMutex();
    EXPECT_EQ(0, t.cgIsMutexLocked());
    EXPECT_EQ(1, t.cgObtainMutex());

    // The engine is compared by address and is not called here, so the address of the tree will
    // do. The slot is set back to null at the end, since no real engine lies behind it.
    auto *engine = reinterpret_cast<DListDrawingEngineBase *>(&t);
    t.cgAddDrawingEngine(DCG_NODE_FILE, engine);
    EXPECT_EQ(engine, t.cgGetDrawingEngineForType(DCG_NODE_FILE));
    EXPECT_EQ(nullptr, t.cgGetDrawingEngineForType(DCG_NODE_DIRECTORY));
    EXPECT_EQ(nullptr, t.cgGetDrawingEngine(t.cgGetDataItem(v)));
    EXPECT_NE(nullptr, t.cgGetFilterEngine());
    t.cgAddDrawingEngine(DCG_NODE_FILE, nullptr);
}

TEST(BaseTree, RecursiveLoadExpandAndCollapse)
{
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    t.script["/fs"] = {{"/a", true}, {"/b", true}, {"/f", false}};
    t.script["/fs/a"] = {{"/x", true}};
    // A collapse of what was never read changes nothing and reads nothing.
    EXPECT_EQ(0u, t.cgSetCollapseRecursiv(v));
    EXPECT_TRUE(t.loads.empty());
    EXPECT_EQ(0u, t.cgLoadNodesRecursiv(v, 0));
    // The walk reads the volume and the three directories and skips the file /f. Directories
    // without a script entry, /fs/a/x and /fs/b, are read once like the others and turn out empty.
    EXPECT_EQ((std::map<std::string, int>{{"/fs", 1}, {"/fs/a", 1}, {"/fs/a/x", 1}, {"/fs/b", 1}}), t.loads);
    EXPECT_EQ(0u, t.cgSetExpandRecursiv(v));
    void *a = t.cgGetChild(v);
    EXPECT_TRUE(t.cgIsExpanded(v) && t.cgIsExpanded(a) && t.cgIsExpanded(t.cgGetChild(a)));
    EXPECT_EQ(0u, t.cgSetCollapseRecursiv(v));
    EXPECT_FALSE(t.cgIsExpanded(v) || t.cgIsExpanded(a));
    EXPECT_TRUE(t.cgWasExpandedPreviously(a));
    // Nothing was read twice.
    EXPECT_EQ(1, t.loads["/fs/a"]);

    // The first failure ends the walk and is answered.
    ScriptTree u;
    void *w = u.volume(nullptr, "/w");
    u.failWith = 131;
    EXPECT_EQ(131u, u.cgLoadNodesRecursiv(w, 0));
    EXPECT_FALSE(u.cgIsNodeLoaded(w));
    // Expanding has to load first, so the read error comes back and the node is not marked
    // expanded.
    EXPECT_EQ(131u, u.cgSetExpandRecursiv(w));
    EXPECT_FALSE(u.cgIsExpanded(w));
}

namespace {
// A volume /fs with a directory d holding the files f1, f2 and a subdirectory s with the file g,
// a second top directory e with the file h, and a hidden directory z under d.
struct Sel {
    ScriptTree t;
    void *v, *d, *f1, *f2, *s, *g, *e, *h, *z;
    Sel()
    {
        v = t.volume(nullptr, "/fs");
        d = t.dir(v, "/d");
        e = t.dir(v, "/e");
        f1 = t.file(d, "/f1");
        f2 = t.file(d, "/f2");
        s = t.dir(d, "/s");
        z = t.dir(d, "/z");
        g = t.file(s, "/g");
        h = t.file(e, "/h");
        t.cgSetVisibility(z, 0);
        for (void *n : {v, d, e, s, z})
            t.loaded(n);
    }
    void *node(const std::string &n)
    {
        std::map<std::string, void *> m = {{"v", v}, {"d", d}, {"f1", f1}, {"f2", f2}, {"s", s},
                                           {"g", g}, {"e", e}, {"h", h}, {"z", z}};
        return m.at(n);
    }
    std::string states()
    {
        std::string out;
        // One digit per node in this fixed order: 0 none, 1 partial, 2 full, 3 all.
        for (const char *n : {"v", "d", "f1", "f2", "s", "g", "z", "e", "h"})
            out += std::to_string(t.cgGetSelectionState(node(n)));
        return out;
    }
};
}  // namespace

TEST(SelectionModel, PropagationExamples)
{
    // Steps (node, state, propagate), then the states of v d f1 f2 s g z e h.
    struct Step {
        const char *node;
        hvSelState_t state;
        hvBool_t propagate = 1;
    };
    // Selecting g turns s, whose one entry it is, to full (2), and d to partial (1) because f1 is
    // still unselected: "110023000". Selecting d writes 3 to it and its visible contents while z
    // keeps 0. Selecting f1, f2 and s one by one leaves d at 1, because its state is then worked
    // out from its entries and z counts. Full with propagation brings the parent v to 1 and leaves
    // what lies below d at 0.
    struct Case {
        const char *what;
        std::vector<Step> steps;
        const char *want;
    } cases[] = {
        {"a file makes its directory and the ancestors partial", {{"f1", 3}}, "113000000"},
        {"a directory whose every file is selected is full, not all", {{"g", 3}}, "110023000"},
        {"a full directory leaves a parent with an unselected entry partial", {{"h", 3}}, "100000023"},
        {"selecting a directory selects what is visible below it; a hidden child keeps its state",
         {{"d", 3}}, "133333000"},
        {"the hidden child keeps the directory partial when every visible entry is selected",
         {{"f1", 3}, {"f2", 3}, {"s", 3}}, "113333000"},
        {"deselecting a directory whose siblings are unselected clears the parent", {{"d", 3}, {"d", 0}},
         "000000000"},
        {"a selected pet keeps the parent partial after a child is deselected", {{"s", 3}, {"f1", 3}, {"s", 0}},
         "113000000"},
        {"full is written by the caller and never pushed down", {{"d", 2, 0}, {"d", 2, 1}}, "120000000"},
    };
    for (const Case &c : cases) {
        Sel s;
        for (const Step &st : c.steps)
            s.t.cgSetSelectionState(s.node(st.node), st.state, st.propagate);
        EXPECT_EQ(c.want, s.states()) << c.what;
    }
}

TEST(SelectionModel, OnlyEntryFullMakesParentFull)
{
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    void *d = t.dir(v, "/d");
    void *a = t.file(d, "/a");
    void *b = t.file(d, "/b");
    t.loaded(v);
    t.loaded(d);
    t.cgSetSelectionState(a, SEL_ALL, 1);
    EXPECT_EQ(SEL_PARTIAL, t.cgGetSelectionState(d));
    EXPECT_EQ(SEL_PARTIAL, t.cgGetSelectionState(v));
    t.cgSetSelectionState(b, SEL_ALL, 1);
    // Both files are selected, so d is full. It is the sole entry of v, and a full entry makes v
    // full as well, not partial.
    EXPECT_EQ(SEL_FULL, t.cgGetSelectionState(d));
    EXPECT_EQ(SEL_FULL, t.cgGetSelectionState(v));
    // Writing without propagation touches the node alone.
    t.cgSetSelectionState(b, SEL_NONE, 0);
    // Now b is unselected and d still says full: whoever writes with 0 must bring the ancestors up
    // to date separately.
    EXPECT_EQ(SEL_FULL, t.cgGetSelectionState(d));
}

TEST(BaseTree, FreeingDropsEveryDataRecord)
{
    ScriptTree t;
    void *v = t.volume(nullptr, "/fs");
    void *d = t.dir(v, "/d");
    void *f = t.file(d, "/f");
    t.cgFreeAllDataInSubtree(d);
    EXPECT_EQ(nullptr, t.cgGetDataItem(d));
    EXPECT_EQ(nullptr, t.cgGetDataItem(f));
    EXPECT_NE(nullptr, t.cgGetDataItem(v));
    // The links outlive their data: the handles d and f stay usable and give null. This second
    // call therefore meets nodes whose data is already gone and must pass over them.
    t.cgFreeAllData();
    EXPECT_EQ(nullptr, t.cgGetDataItem(v));
}
