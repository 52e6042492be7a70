#include "core/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item : ListNode {
    explicit Item(int v) : value(v) {}
    int value;
};

// The values from the node's first node on, walking next links; also checks that every prev link
// mirrors its next link.
std::vector<int> Values(ListNode* any) {
    std::vector<int> values;
    ListNode* previous = nullptr;
    for (ListNode* node = any ? any->First() : nullptr; node; node = node->Next()) {
        EXPECT_EQ(node->Prev(), previous);
        values.push_back(static_cast<Item*>(node)->value);
        previous = node;
    }
    return values;
}

TEST(ListNode, AddOperationsBuildTheListTheyName) {
    Item a(1), b(2), c(3), d(4), e(5);
    EXPECT_EQ(b.AddAfter(a), &a);
    EXPECT_EQ(c.AddTail(a), &a);  // a list known by its first node
    EXPECT_EQ(Values(&a), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(d.AddHead(b), &d);  // before the first node, though given the middle one
    EXPECT_EQ(Values(&c), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_EQ(e.AddTail(a), &d);  // at the very end, given a node in the middle
    EXPECT_EQ(Values(&a), (std::vector<int>{4, 1, 2, 3, 5}));
    EXPECT_EQ(b.Head(), &d);
    EXPECT_EQ(b.Tail(), &e);

    Item f(6);
    Item g(f);  // built from f: linked in after it
    EXPECT_EQ(Values(&f), (std::vector<int>{6, 6}));
    EXPECT_EQ(f.Next(), &g);
    EXPECT_EQ(g.Prev(), &f);
}

TEST(ListNode, RemoveAnswersTheFirstNodeOfWhatRemains) {
    Item a(1), b(2), c(3);
    b.AddTail(a);
    c.AddTail(a);
    EXPECT_EQ(b.Remove(), &a);  // the middle
    EXPECT_EQ(b.Next(), nullptr);
    EXPECT_EQ(b.Prev(), nullptr);
    EXPECT_EQ(Values(&a), (std::vector<int>{1, 3}));
    b.AddTail(a);
    EXPECT_EQ(a.Remove(), &c);  // the first: the former second node is the new first
    EXPECT_EQ(c.Prev(), nullptr);
    EXPECT_EQ(Values(&b), (std::vector<int>{3, 2}));
    EXPECT_EQ(b.Remove(), &c);       // the last
    EXPECT_EQ(c.Remove(), nullptr);  // the only node
    EXPECT_EQ(c.Next(), nullptr);
    EXPECT_EQ(c.Prev(), nullptr);
}

TEST(ListNode, DestructorUnlinks) {
    Item a(1), c(3);
    {
        Item b(2);
        b.AddAfter(a);
        c.AddAfter(b);
    }
    EXPECT_EQ(Values(&c), (std::vector<int>{1, 3}));
}

// Links three nodes whose prev links form a ring (a damaged list) and undoes it before the
// nodes go, so their destructors unlink cleanly.
struct Ring {
    Item a{1}, b{2}, c{3};
    Ring() {
        b.AddAfter(a);
        c.AddAfter(b);
        a.AddAfter(c);  // c.next = a, a.prev = c: the ring closes
    }
    ~Ring() {
        a.ClearLinks();
        b.ClearLinks();
        c.ClearLinks();
    }
};

TEST(ListNode, WalksThatComeBackToTheStartAnswerTheStart) {
    Ring ring;
    EXPECT_EQ(ring.b.Head(), &ring.b);
    EXPECT_EQ(ring.a.First(), &ring.a);
}

// A derived class may change how its list is walked: the add and remove operations go through it.
struct CountingFirst : Item {
    using Item::Item;
    ListNode* First() override {
        ++first_calls;
        return Item::First();
    }
    int first_calls = 0;
};

TEST(ListNode, OperationsGoThroughTheVirtualTable) {
    CountingFirst a(1), b(2);
    b.AddTail(a);
    EXPECT_GT(b.first_calls, 0);
    const int before = a.first_calls;
    a.Remove();
    EXPECT_GT(a.first_calls, before);
}

}  // namespace
