#pragma once

// A node of an intrusive doubly linked list: objects derived from it link themselves into a list
// without any list object. A list is known by any of its nodes; its first node is found by walking
// back. Every operation is virtual, so a derived class can change how its list is walked.
//
// The add operations do not unlink the node first: add a node only while it belongs to no list.
class ListNode {
  public:
    ListNode() = default;
    // Both links clear, then AddAfter (other).
    explicit ListNode(ListNode& other) { AddAfter(other); }
    virtual ~ListNode() { ListNode::Remove(); }
    ListNode& operator=(const ListNode&) = delete;

    virtual ListNode* Next() const { return next_; }
    virtual ListNode* Prev() const { return prev_; }
    // Inserts this node directly after other; returns the list's first node.
    virtual ListNode* AddAfter(ListNode& other);
    // Appends this node after the last node of other's list; returns the list's first node.
    virtual ListNode* AddTail(ListNode& other);
    // Puts this node before the first node of other's list; returns this node.
    virtual ListNode* AddHead(ListNode& other);
    // Walks back (Head) or on (Tail) to the end of the list. A walk that comes back to this node (a
    // damaged list) answers this node.
    virtual ListNode* Head();
    virtual ListNode* First() { return Head(); }
    virtual ListNode* Tail();
    virtual ListNode* Last() { return Tail(); }
    virtual void ClearLinks() { next_ = prev_ = nullptr; }
    // Unlinks this node; returns the first node of what remains, null when the list is now empty.
    virtual ListNode* Remove();

  private:
    // Follows `link` to a node where it is null; back at this node, answers this node.
    ListNode* WalkToEnd(ListNode* ListNode::*link);

    ListNode* next_ = nullptr;
    ListNode* prev_ = nullptr;
};
