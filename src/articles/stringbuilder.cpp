/*
 * Edits a text held at the front of a larger buffer, with spare blanks behind it. length_ counts
 * the bytes in use and capacity_ the bytes of the whole buffer, which stays capacity_ / 2
 * characters long. The calls that add text go through growTo first, so a size past the 32-bit
 * limit raises the overflow error before the content changes. toString cuts the spare off.
 */
#include "articles/stringbuilder.h"

#include "platform/core/vberror.h"

#include <limits>

namespace articles {

namespace {
constexpr qint64 MaxBytes = std::numeric_limits<qint32>::max();

[[noreturn]] void subscript()
{
    throw core::VbError(core::err::SubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}
[[noreturn]] void overflow()
{
    throw core::VbError(core::err::Overflow, QStringLiteral("Overflow"));
}
} // namespace

void StringBuilder::setChunkSize(int chars)
{
    if (chars <= 0)
        throw core::VbError(core::err::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
    if (qint64(chars) * 2 > MaxBytes)
        overflow();
    chunk_ = chars * 2;
}

QString StringBuilder::toString() const
{
    if (length_ <= 0)
        return {};
    return buffer_.left(length_ / 2);
}

void StringBuilder::growTo(qint64 bytes)
{
    if (bytes <= capacity_)
        return;
    // Rounds the shortfall up to whole chunks: from an empty buffer with the default 16384-byte
    // chunk, 20000 bytes take (20000 + 16383) / 16384 = 2 chunks, a capacity of 32768.
    const qint64 missing = bytes - capacity_;
    const qint64 chunks = (missing + chunk_ - 1) / chunk_;
    const qint64 newCapacity = capacity_ + chunks * chunk_;
    if (newCapacity > MaxBytes)
        overflow();
    buffer_.append(QString(int((newCapacity - capacity_) / 2), QLatin1Char(' ')));
    capacity_ = qint32(newCapacity);
}

void StringBuilder::setTheString(const QString& s)
{
    if (s.isEmpty()) {
        Clear();
        return;
    }
    growTo(qint64(s.size()) * 2);
    buffer_.replace(0, s.size(), s);
    length_ = qint32(s.size() * 2);
}

void StringBuilder::Clear()
{
    buffer_.clear();
    buffer_.squeeze();
    length_ = 0;
    capacity_ = 0;
}

void StringBuilder::Append(const QString& s)
{
    if (s.isEmpty())
        return;
    growTo(qint64(length_) + qint64(s.size()) * 2);
    buffer_.replace(length_ / 2, s.size(), s);
    length_ += qint32(s.size() * 2);
}

void StringBuilder::AppendNL(const QString& s)
{
    Append(s);
    Append(QStringLiteral("\r\n"));
}

void StringBuilder::Insert(int index, const QString& s)
{
    if (index < 0 || qint64(index) * 2 > length_)
        subscript();
    if (s.isEmpty())
        return;
    growTo(qint64(length_) + qint64(s.size()) * 2);
    const int chars = length_ / 2;
    // Shift the tail up inside the buffer, then drop the spare blanks that
    // the shift pushed past the capacity.
    buffer_.insert(index, s);
    buffer_.truncate(capacity_ / 2);
    length_ = qint32((chars + s.size()) * 2);
}

void StringBuilder::Remove(int index, int count)
{
    if (index < 0 || count < 0)
        subscript();
    // Widened to 64 bits before the sum, so a large index plus count fails the range test instead
    // of wrapping.
    const qint64 p = qint64(index) * 2;
    const qint64 e = (qint64(index) + count) * 2;
    if (p > length_ || e > length_)
        subscript();
    if (count == 0)
        return;
    buffer_.remove(index, count);
    buffer_.append(QString(count, QLatin1Char(' ')));   // capacity unchanged
    length_ -= count * 2;
}

int StringBuilder::Find(const QString& toFind, int startIndex, int compare) const
{
    // Searches the content only, so spare blanks never match. In "abcabc", "b" from 3 starts at
    // offset 2, is found at 4 and gives 5.
    const int start = startIndex > 0 ? startIndex - 1 : 0;
    const QString content = toString();
    if (start > content.size())
        return 0;
    const int at = content.indexOf(toFind, start, compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return at < 0 ? 0 : at + 1;
}

void StringBuilder::HeapMinimize()
{
    // Drops whole chunks while more than one chunk is spare, so the content is not cut and up to
    // one chunk of room stays.
    while (capacity_ - length_ > chunk_)
        capacity_ -= chunk_;
    buffer_.truncate(capacity_ / 2);
    buffer_.squeeze();
}

} // namespace articles
