#pragma once

#include <cstring>
#include <tuple>
#include <type_traits>

// One variable and the value it held when last taken (an array's elements for an array).
template <typename T>
class KeptValue {
  public:
    explicit KeptValue(T& variable) : variable_(variable) { Take(); }
    void Take() { Copy(value_, variable_); }
    void PutBack() const { Copy(variable_, value_); }

  private:
    static void Copy(T& to, const T& from) {
        if constexpr (std::is_array_v<T>) {
            std::memcpy(&to, &from, sizeof(T));
        } else {
            to = from;
        }
    }
    T& variable_;
    T value_;
};

// The values of the variables it is given, taken when it is made (or again by Take) and put back by
// PutBack and when it goes: a test that changes the game's settings holds one for their life.
template <typename... T>
class KeptValues {
  public:
    explicit KeptValues(T&... variables) : kept_(KeptValue<T>(variables)...) {}
    ~KeptValues() { PutBack(); }
    KeptValues(const KeptValues&) = delete;
    KeptValues& operator=(const KeptValues&) = delete;

    void Take() {
        std::apply([](auto&... kept) { (kept.Take(), ...); }, kept_);
    }
    void PutBack() const {
        std::apply([](const auto&... kept) { (kept.PutBack(), ...); }, kept_);
    }

  private:
    std::tuple<KeptValue<T>...> kept_;
};
