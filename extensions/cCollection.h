#pragma once
// The ordered collection the add-in classes keep their objects in: items in
// the order they were added, reached by position (from 1) or by an optional
// text key. Keys compare without regard to letter case, and adding under a
// key already present is refused, so the first add-in of an ID wins. Items
// are shared: a caller's collection (GetExtensByPath) holds the same objects
// as the add-in it took them from.
#include <QList>
#include <QString>

#include <memory>

template <class T>
class cCollection {
    struct Entry {
        QString key;
        std::shared_ptr<T> item;
    };

public:
    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }

    // The item at position (1..Count), nullptr outside that range.
    T* Item(int position) const {
        return position >= 1 && position <= Count() ? m_items[position - 1].item.get() : nullptr;
    }
    // The item under key, nullptr when no item has it (an empty key finds none).
    T* Item(const QString& key) const {
        const int i = indexOf(key);
        return i < 0 ? nullptr : m_items[i].item.get();
    }
    std::shared_ptr<T> Shared(int position) const {
        return position >= 1 && position <= Count() ? m_items[position - 1].item : nullptr;
    }
    std::shared_ptr<T> Shared(const QString& key) const {
        const int i = indexOf(key);
        return i < 0 ? nullptr : m_items[i].item;
    }
    bool Contains(const QString& key) const { return indexOf(key) >= 0; }

    // Appends item, under key when key is not empty. False (nothing added)
    // for a null item or a key already present.
    bool Add(std::shared_ptr<T> item, const QString& key = QString()) {
        if (!item || (!key.isEmpty() && Contains(key))) return false;
        m_items.append({key, std::move(item)});
        return true;
    }
    bool Remove(int position) {
        if (position < 1 || position > Count()) return false;
        m_items.removeAt(position - 1);
        return true;
    }
    bool Remove(const QString& key) {
        const int i = indexOf(key);
        if (i < 0) return false;
        m_items.removeAt(i);
        return true;
    }
    void Clear() { m_items.clear(); }

    // Walking the items in order: for (T* x : collection).
    class const_iterator {
    public:
        T* operator*() const { return m_it->item.get(); }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }

    private:
        friend class cCollection;
        using It = typename QList<Entry>::const_iterator;
        explicit const_iterator(It it) : m_it(it) {}
        It m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.cbegin()); }
    const_iterator end() const { return const_iterator(m_items.cend()); }

private:
    int indexOf(const QString& key) const {
        if (key.isEmpty()) return -1;
        for (int i = 0; i < Count(); ++i)
            if (m_items[i].key.compare(key, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    QList<Entry> m_items;
};
