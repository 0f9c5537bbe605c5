#ifndef CONFINEDWRITE_H
#define CONFINEDWRITE_H

// Writing files whose names come from a document below an output directory
// that they must never leave. The directory is opened once, and every name
// is resolved from that descriptor one directory at a time without
// following a link, then created, written and renamed into place through
// the descriptors found on the way: nothing is looked up by path a second
// time, so a directory swapped for a link while we write cannot lead a
// file outside.

#include <QByteArray>
#include <QString>

enum class ConfinedStart {
    // Written to its temporary file (or in place), waiting for its commit.
    Pending,
    // Written in place and finished: a FIFO or device was the target.
    Finished,
    // The name leads outside the output directory: "..", an absolute name,
    // or a link on the way or at the end.
    Outside,
    // Nothing could be written under that name.
    Failed,
};

enum class ConfinedKind {
    // An unnamed temporary file, linked in and renamed over the target.
    Unnamed,
    // A named temporary file, for file systems without unnamed ones.
    Named,
    // The target itself, in a directory we may not create files in.
    Direct,
};

// A file written but not yet synced nor in place; the descriptors are its
// own until commitConfinedFile closes them.
struct ConfinedFile {
    int dirFd = -1;
    int fd = -1;
    ConfinedKind kind = ConfinedKind::Unnamed;
    QByteArray leaf;
    QByteArray tempName;
};

// The output directory itself may be reached through links: the user named
// it. Returns a descriptor closed on exec, or -1 with errno set.
int openOutputDirectory(const QString &path);

// Writes data under name below the directory outputFd. When Pending, file
// holds the result, to be committed; otherwise it holds nothing open.
ConfinedStart startConfinedFile(int outputFd, const QString &name, const QByteArray &data, ConfinedFile &file);

// Syncs the file and puts it in place of the earlier one in one rename.
// False, and the earlier file left as it was, when that did not work.
// Closes the file's descriptors either way.
bool commitConfinedFile(ConfinedFile &file);

#endif
