/*
 * Links nodes into a doubly linked list without a separate list object, finding its ends by
 * walking. Adding overwrites the node's own links, so it must not be in a list already.
 */
#include "core/list.h"

ListNode* ListNode::AddAfter(ListNode& other) {
    next_ = other.next_;
    if (next_) next_->prev_ = this;
    other.next_ = this;
    prev_ = &other;
    return First();
}

ListNode* ListNode::AddTail(ListNode& other) {
    ListNode* last = other.Last();
    last->next_ = this;
    prev_ = last;
    next_ = nullptr;
    return First();
}

ListNode* ListNode::AddHead(ListNode& other) {
    ListNode* first = other.First();
    first->prev_ = this;
    next_ = first;
    prev_ = nullptr;
    return this;
}

ListNode* ListNode::WalkToEnd(ListNode* ListNode::*link) {
    ListNode* node = this;
    while (node->*link) {
        node = node->*link;
        // Back at the start, the links form a ring with no end.
        if (node == this) return this;
    }
    return node;
}

ListNode* ListNode::Head() { return WalkToEnd(&ListNode::prev_); }
ListNode* ListNode::Tail() { return WalkToEnd(&ListNode::next_); }

ListNode* ListNode::Remove() {
    // Both ends are found before the links are cut; afterwards this node no longer leads to them.
    ListNode* const first = First();
    ListNode* const last = Last();
    if (prev_) prev_->next_ = next_;
    if (next_) next_->prev_ = prev_;
    ClearLinks();
    if (first == this) return last == this ? nullptr : last->First();
    return first;
}
