#pragma once

#include <cstdint>
#include <memory>
#include <new>

// How a vector compares its elements. By default elements compare with ==; an element type that is
// compared by address (a vector's elements are then found by their place, not by their contents, and
// two vectors of it are equal when their sizes are) sets kByAddress in a specialisation.
template <typename T>
struct VectorElement {
    static constexpr bool kByAddress = false;
    static bool Equal(const T& a, const T& b) { return a == b; }
};

// A fixed-size array that owns its buffer (allocated with operator new[] and freed by it) or wraps a
// buffer given to it.
template <typename T>
class Vector {
  public:
    // No buffer and size not 0: an owned buffer of size elements (constructed, not cleared); a buffer
    // given: wrapped, elements constructed in it. Size 0 gives an empty vector.
    explicit Vector(uint32_t size = 0, T* buffer = nullptr);
    Vector(const Vector& other) { operator=(other); }
    virtual ~Vector() { Vector::Clear(); }

    // Clear, then an owned copy of all of other's elements (empty when other is empty or the
    // allocation fails).
    virtual Vector& operator=(const Vector& other);
    // Sizes equal and every element equal.
    virtual bool operator==(const Vector& other) const;
    // n elements, the first min(n, size) kept: in `buffer` when given (wrapped), else in a new owned
    // buffer. False, and nothing changed, when the allocation fails. n = 0 clears.
    virtual bool Resize(uint32_t n, T* buffer = nullptr);
    // Frees an owned buffer; a wrapped buffer stays referenced. Size 0, not owning.
    virtual void Clear();
    virtual int IndexOf(const T* pointer) const { return static_cast<int>(pointer - items_); }
    // Index of the first element equal to value, -1 when none.
    virtual int Find(const T& value) const;

    T& operator[](uint32_t index) { return items_[index]; }
    const T& operator[](uint32_t index) const { return items_[index]; }
    T* Items() const { return items_; }
    uint32_t Size() const { return size_; }
    bool Owned() const { return flags_ & kOwned; }

  protected:
    bool Matches(uint32_t index, const T& value) const {
        if constexpr (VectorElement<T>::kByAddress) {
            return &items_[index] == &value;
        } else {
            return VectorElement<T>::Equal(items_[index], value);
        }
    }

  private:
    static constexpr uint8_t kOwned = 0x01;

    T* items_ = nullptr;
    uint32_t size_ = 0;
    uint8_t flags_ = 0;
};

// A Vector used as a list: `Count` active elements at the front; adding to a full list grows the
// array by the growth step (10 to begin with; 0 or less forbids growing). Copying copies the array
// as a Vector does, not the count or the step.
template <typename T>
class GrowingVector : public Vector<T> {
  public:
    explicit GrowingVector(uint32_t size = 0, T* buffer = nullptr) : Vector<T>(size, buffer) {}
    GrowingVector(const GrowingVector& other) : Vector<T>() { Vector<T>::operator=(other); }
    GrowingVector& operator=(const GrowingVector& other) {
        Vector<T>::operator=(other);
        return *this;
    }

    // Vector::Resize; the count is then lowered to the new size when larger.
    bool Resize(uint32_t n, T* buffer = nullptr) override;
    void Clear() override {
        count_ = 0;
        Vector<T>::Clear();
    }
    // Index of the first equal element among the active ones, -1 when none.
    int Find(const T& value) const override;

    // Appends after the active elements, growing first when full. False when a full list cannot grow
    // (a wrapped buffer, a step of 0 or less, a failed allocation).
    bool Add(const T& value);
    // Inserts at index 0, moving the active elements up by one; grows like Add.
    bool AddHead(const T& value);
    // Removes the element at index, moving the following ones down. False when index is not below
    // the count (compared unsigned, so -1 is refused).
    bool DeleteAt(int index);
    // DeleteAt (Find (value)).
    bool Delete(const T& value) { return DeleteAt(Find(value)); }

    int Count() const { return count_; }
    int Step() const { return step_; }
    void SetStep(int step) { step_ = step; }

  private:
    bool MakeRoom();

    int32_t count_ = 0;
    int32_t step_ = 10;
};

// Removes the first occurrence of value from an array of `count` values and lowers the count; nothing
// when the array is null or the low 16 bits of the count are 0.
void RemoveFromArray(uint32_t* array, uint32_t& count, uint32_t value);

// ---------------------------------------------------------------------------------------------------

template <typename T>
Vector<T>::Vector(uint32_t size, T* buffer) {
    if (size == 0) return;
    if (buffer) {
        std::uninitialized_default_construct_n(buffer, size);
        items_ = buffer;
    } else {
        items_ = new (std::nothrow) T[size];
        if (!items_) return;
        flags_ = kOwned;
    }
    size_ = size;
}

template <typename T>
Vector<T>& Vector<T>::operator=(const Vector& other) {
    if (&other == this) return *this;
    Clear();
    if (other.size_ == 0) return *this;
    T* copy = new (std::nothrow) T[other.size_];
    if (!copy) return *this;
    for (uint32_t i = 0; i < other.size_; ++i) copy[i] = other.items_[i];
    items_ = copy;
    size_ = other.size_;
    flags_ = kOwned;
    return *this;
}

template <typename T>
bool Vector<T>::operator==(const Vector& other) const {
    if (size_ != other.size_) return false;
    if constexpr (!VectorElement<T>::kByAddress) {
        for (uint32_t i = 0; i < size_; ++i) {
            if (!VectorElement<T>::Equal(items_[i], other.items_[i])) return false;
        }
    }
    return true;
}

template <typename T>
bool Vector<T>::Resize(uint32_t n, T* buffer) {
    if (n == 0) {
        Clear();
        return true;
    }
    T* target = buffer;
    if (target) {
        std::uninitialized_default_construct_n(target, n);
    } else {
        target = new (std::nothrow) T[n];
        if (!target) return false;
    }
    if (items_) {
        const uint32_t keep = n < size_ ? n : size_;
        for (uint32_t i = 0; i < keep; ++i) target[i] = items_[i];
        if (Owned()) delete[] items_;
    }
    items_ = target;
    size_ = n;
    flags_ = buffer ? 0 : kOwned;
    return true;
}

template <typename T>
void Vector<T>::Clear() {
    if (Owned()) {
        delete[] items_;
        items_ = nullptr;
    }
    flags_ &= ~kOwned;
    size_ = 0;
}

template <typename T>
int Vector<T>::Find(const T& value) const {
    for (uint32_t i = 0; i < size_; ++i) {
        if (Matches(i, value)) return static_cast<int>(i);
    }
    return -1;
}

template <typename T>
bool GrowingVector<T>::Resize(uint32_t n, T* buffer) {
    const bool resized = Vector<T>::Resize(n, buffer);
    if (static_cast<uint32_t>(count_) > this->Size()) count_ = static_cast<int32_t>(this->Size());
    return resized;
}

template <typename T>
int GrowingVector<T>::Find(const T& value) const {
    for (int32_t i = 0; i < count_; ++i) {
        if (this->Matches(static_cast<uint32_t>(i), value)) return i;
    }
    return -1;
}

template <typename T>
bool GrowingVector<T>::MakeRoom() {
    if (static_cast<uint32_t>(count_) < this->Size()) return true;
    if (!this->Owned() && this->Size() != 0) return false;
    if (step_ <= 0) return false;
    return Resize(this->Size() + static_cast<uint32_t>(step_));
}

template <typename T>
bool GrowingVector<T>::Add(const T& value) {
    if (!MakeRoom()) return false;
    (*this)[static_cast<uint32_t>(count_++)] = value;
    return true;
}

template <typename T>
bool GrowingVector<T>::AddHead(const T& value) {
    if (!MakeRoom()) return false;
    for (int32_t i = count_; i > 0; --i) (*this)[i] = (*this)[i - 1];
    (*this)[0] = value;
    ++count_;
    return true;
}

template <typename T>
bool GrowingVector<T>::DeleteAt(int index) {
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(count_)) return false;
    --count_;
    for (int32_t i = index; i < count_; ++i) (*this)[i] = (*this)[i + 1];
    return true;
}
