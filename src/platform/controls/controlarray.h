#pragma once
// A control array: members of one control type sharing one name, each with
// its own index. Indices need not be contiguous; iteration goes from the
// lowest index to the highest. The array does not own its members (their
// parent widget does) and forgets a member that is destroyed.
//
// Asking for an index that holds no member raises VbError 340, as the
// program's control arrays did; loading an index twice raises 360.
#include "platform/controls/control.h"
#include "platform/controls/errors.h"

#include <QObject>
#include <QString>

#include <map>

namespace ctl {

template <typename T> class ControlArray {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;
        explicit const_iterator(typename std::map<int, T*>::const_iterator it) : it_(it) {}
        T* operator*() const { return it_->second; }
        const_iterator& operator++() {
            ++it_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return it_ == o.it_; }
        bool operator!=(const const_iterator& o) const { return it_ != o.it_; }

    private:
        typename std::map<int, T*>::const_iterator it_;
    };

    ControlArray(QString name, QObject* context) : name_(std::move(name)), context_(context) {}
    virtual ~ControlArray() = default;
    ControlArray(const ControlArray&) = delete;
    ControlArray& operator=(const ControlArray&) = delete;

    const QString& Name() const { return name_; }

    // Makes `member` the array's element `index`: it takes the array's name
    // and the index, and its events are relayed by the array.
    T* add(T* member, int index) {
        if (index < 0 || index > 32767) raiseError(err::InvalidPropertyIndex);
        if (members_.count(index)) raiseError(err::AlreadyLoaded);
        members_[index] = member;
        member->setObjectName(name_);
        setControlIndex(member, index);
        QObject::connect(member, &QObject::destroyed, context_, [this, index, member] {
            auto it = members_.find(index);
            if (it != members_.end() && it->second == member) members_.erase(it);
        });
        attached(member, index);
        return member;
    }

    // Takes the element out of the array and deletes it.
    void unload(int index) {
        T* member = &item(index);
        members_.erase(index);
        delete member;
    }

    T& item(int index) const {
        const auto it = members_.find(index);
        if (it == members_.end()) raiseError(err::ArrayElementMissing, QString::number(index));
        return *it->second;
    }
    T& operator[](int index) const { return item(index); }
    T* find(int index) const {
        const auto it = members_.find(index);
        return it == members_.end() ? nullptr : it->second;
    }
    bool exists(int index) const { return members_.count(index) != 0; }

    int Count() const { return int(members_.size()); }
    // Lowest and highest index; an empty array gives 0 and -1.
    int LBound() const { return members_.empty() ? 0 : members_.begin()->first; }
    int UBound() const { return members_.empty() ? -1 : members_.rbegin()->first; }
    QList<int> indices() const {
        QList<int> out;
        for (const auto& [i, m] : members_) out.append(i);
        return out;
    }

    const_iterator begin() const { return const_iterator(members_.begin()); }
    const_iterator end() const { return const_iterator(members_.end()); }

protected:
    // Connects the member's events to the array's.
    virtual void attached(T* member, int index) = 0;

private:
    QString name_;
    QObject* context_;
    std::map<int, T*> members_;
};

} // namespace ctl
