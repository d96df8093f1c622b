#pragma once
// cStringBuilder: a growable text buffer. The content is the first Length
// characters of a buffer that grows by whole chunks, so appending costs time
// in proportion to the appended text. Sizes are kept in bytes (two per
// character) and are 32-bit, as the class always counted them.
#include <QString>

namespace articles {

class StringBuilder {
public:
    int Length() const { return length_ / 2; }
    int Capacity() const { return capacity_ / 2; }
    int ChunkSize() const { return chunk_ / 2; }
    // Growth step in characters. A step of 0 or less is refused with error 5:
    // growth needs a positive step.
    void setChunkSize(int chars);

    QString toString() const;
    // Replaces the whole content; an empty text releases the buffer.
    void setTheString(const QString& s);
    void Clear();
    void Append(const QString& s);
    void AppendByVal(QString s) { Append(s); }
    void AppendNL(const QString& s);
    // 0-based position; outside the content raises error 9, nothing changes.
    void Insert(int index, const QString& s);
    void InsertByVal(int index, QString s) { Insert(index, s); }
    void Remove(int index, int count);
    // 1-based position of the first occurrence at or after startIndex
    // (the first character when startIndex <= 0), 0 when none. compare 0 is
    // exact, 1 ignores case.
    int Find(const QString& toFind, int startIndex = 0, int compare = 0) const;
    void HeapMinimize();

private:
    void growTo(qint64 bytes);

    QString buffer_;
    qint32 chunk_ = 16384;
    qint32 length_ = 0;
    qint32 capacity_ = 0;
};

} // namespace articles
