#pragma once

#include <cstdint>
#include <vector>

// Ordered growable sequence with 0-based 32-bit signed indices, the array type
// of every per-vertex and per-triangle array of a mesh. Element access is not
// bounds-checked; callers validate indices that come from outside.
template <class T>
class MeshArray {
public:
    int32_t size() const { return static_cast<int32_t>(mItems.size()); }
    bool empty() const { return mItems.empty(); }

    T& operator[](int32_t i) { return mItems[static_cast<size_t>(i)]; }
    const T& operator[](int32_t i) const { return mItems[static_cast<size_t>(i)]; }

    // Appends one element and returns its index.
    int32_t add(const T& value)
    {
        mItems.push_back(value);
        return size() - 1;
    }

    void removeAll() { mItems.clear(); }

    // Grows with default values or shrinks to n elements.
    void setSize(int32_t n) { mItems.resize(n > 0 ? static_cast<size_t>(n) : 0u); }
    void setSize(int32_t n, const T& fill) { mItems.resize(n > 0 ? static_cast<size_t>(n) : 0u, fill); }

    // Removes `count` elements from `index` on; later elements move down.
    // A run that reaches past the end is cut at the end.
    void removeAt(int32_t index, int32_t count = 1)
    {
        if (index < 0 || count <= 0 || index >= size())
            return;
        int32_t last = index + count > size() ? size() : index + count;
        mItems.erase(mItems.begin() + index, mItems.begin() + last);
    }

    // Appends every element of `other` and returns the index of the first one.
    int32_t append(const MeshArray& other)
    {
        int32_t first = size();
        if (&other == this) {
            std::vector<T> copy(mItems);
            mItems.insert(mItems.end(), copy.begin(), copy.end());
        } else {
            mItems.insert(mItems.end(), other.mItems.begin(), other.mItems.end());
        }
        return first;
    }

    void reserve(int32_t n)
    {
        if (n > 0)
            mItems.reserve(static_cast<size_t>(n));
    }

    T* data() { return mItems.data(); }
    const T* data() const { return mItems.data(); }
    typename std::vector<T>::iterator begin() { return mItems.begin(); }
    typename std::vector<T>::iterator end() { return mItems.end(); }
    typename std::vector<T>::const_iterator begin() const { return mItems.begin(); }
    typename std::vector<T>::const_iterator end() const { return mItems.end(); }

private:
    std::vector<T> mItems;
};
