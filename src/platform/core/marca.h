#pragma once
// A mark that a process sets on a file while it does some work, for other
// processes (and other connections of this one) to see: an advisory lock on
// the whole file, which the system lets go when its holder ends or dies, so
// that a mark never outlives its work. Outside Unix nothing is marked.
#include <QString>

namespace core {

class MarcaArchivo {
public:
    // Marks `path`, creating it (readable by its owner only) when missing.
    // Several holders may mark one file at once.
    explicit MarcaArchivo(const QString& path);
    ~MarcaArchivo();
    MarcaArchivo(const MarcaArchivo&) = delete;
    MarcaArchivo& operator=(const MarcaArchivo&) = delete;

    // Whether the mark could be set.
    bool puesta() const { return fd_ >= 0; }

    // Whether anyone marks `path` now (this process too, through another
    // MarcaArchivo).
    static bool marcado(const QString& path);

private:
    int fd_ = -1;
};

} // namespace core
