/*
 * Writes a new file under a temporary name in the destination's folder and puts it in place with a
 * rename, so a failed write leaves the old file whole. The calls go open, createStream, finish,
 * commit. The stream buffers its bytes and passes them to the owner's writeAll; the first failure
 * is kept in failedStep and failedErrno, which stop further writing until finish reports it. The
 * destructor discards what was not committed. Small platform functions at the top let the rest
 * read the same on Windows and POSIX.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if JUCE_WINDOWS
#include <io.h>
#include <windows.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
// The few calls that differ between the platforms. Windows has no close-on-exec flag and no folder to
// sync, keeps no POSIX permissions to copy, and its rename does not replace an existing file.
#if JUCE_WINDOWS
constexpr int openFlags = O_BINARY;

#ifndef W_OK
#define W_OK 2
#endif

bool isSymbolicLink (const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_symlink (path, error);
}

int syncToDisk (int handle)
{
    return ::_commit (handle);
}

void copyPermissions (int, const juce::File&) {}

int renameOver (const juce::File& from, const juce::File& to)
{
    if (MoveFileExW (from.getFullPathName().toWideCharPointer(), to.getFullPathName().toWideCharPointer(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 0;

    errno = EACCES;
    return -1;
}

void syncFolder (const juce::File&) {}
#else
constexpr int openFlags = O_CLOEXEC;

bool isSymbolicLink (const std::string& path)
{
    struct stat info;
    return ::lstat (path.c_str(), &info) == 0 && S_ISLNK (info.st_mode);
}

int syncToDisk (int handle)
{
    return ::fsync (handle);
}

// A replaced file keeps its permissions.
void copyPermissions (int handle, const juce::File& target)
{
    // When the target does not exist yet, stat fails and the new file keeps the mode it was
    // created with, 0666 less the umask. The mask strips the file type: 0100640 becomes 0640.
    // fchmod takes no account of the umask, so the bits arrive unchanged.
    struct stat info;

    if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0)
        ::fchmod (handle, info.st_mode & 07777);
}

int renameOver (const juce::File& from, const juce::File& to)
{
    return ::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8());
}

// The rename itself reaches the disk with the folder; a failure here leaves a complete file either way.
void syncFolder (const juce::File& folder)
{
    const auto handle = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (handle >= 0)
    {
        ::fsync (handle);
        ::close (handle);
    }
}
#endif

juce::String systemError (int errorNumber)
{
    return juce::String::fromUTF8 (std::strerror (errorNumber));
}

// What the destination leads to: itself, or the file that a symbolic link points to (through any chain of
// links). Fails for a link to nothing.
juce::Result resolve (const juce::File& destination, juce::File& target)
{
    const auto path = destination.getFullPathName().toStdString();

    if (!isSymbolicLink (path))
    {
        target = destination;
        return juce::Result::ok();
    }

    std::error_code error;
    // canonical follows the whole chain and fails when its end does not exist. The hidden file
    // must lie beside this end and not beside the link, since the rename works only within one
    // file system.
    const auto canonical = std::filesystem::canonical (path, error);

    if (error)
        return juce::Result::fail ("cannot write " + destination.getFullPathName() +
                                   ": it is a symbolic link to nothing (" + juce::String (error.message()) +
                                   ")");

    target = juce::File (juce::String (canonical.string()));
    return juce::Result::ok();
}
} // namespace

// The hidden file's stream for a writer (a WAV writer owns the stream it is given). Buffered, so that small
// blocks do not mean small writes.
class OutputFile::Stream final : public juce::OutputStream
{
public:
    explicit Stream (OutputFile& ownerFile)
        : owner (ownerFile)
    {
        buffer.reserve (bufferSize);
    }

    // Writes out the last buffered bytes. The owner must still be open here: after finish its
    // handle is -1 and those bytes would miss the file.
    ~Stream() override { flush(); }

    void flush() override
    {
        if (!buffer.empty())
            owner.writeAll (buffer.data(), buffer.size());

        buffer.clear();
    }

    bool setPosition (juce::int64 newPosition) override
    {
        // The buffered bytes belong at the old offset, so they must go out before the file offset
        // moves.
        flush();

        if (::lseek (owner.handle, (off_t) newPosition, SEEK_SET) < 0)
        {
            owner.recordFailure ("seeking", errno);
            return false;
        }

        position = newPosition;
        return true;
    }

    juce::int64 getPosition() override { return position; }

    bool write (const void* data, size_t numBytes) override
    {
        if (owner.failedStep != nullptr)
            return false;

        // Flushing first keeps the bytes in order. With 60000 bytes held, a block of 8000 would
        // make 68000, over the limit of 65536, so the 60000 go out and the 8000 start a new
        // buffer.
        if (buffer.size() + numBytes > bufferSize)
            flush();

        // A block of 65536 bytes or more bypasses the buffer, which is empty by now: had it held
        // even one byte, the sum above would have passed the limit and flushed it.
        if (numBytes >= bufferSize)
        {
            if (!owner.writeAll (data, numBytes))
                return false;
        }
        else
        {
            const auto* bytes = static_cast<const char*> (data);
            buffer.insert (buffer.end(), bytes, bytes + numBytes);
        }

        position += (juce::int64) numBytes;
        return owner.failedStep == nullptr;
    }

private:
    static constexpr size_t bufferSize = 1 << 16;

    OutputFile& owner;
    std::vector<char> buffer;
    juce::int64 position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Stream)
};

OutputFile::OutputFile (const juce::File& destinationFile)
    : destination (destinationFile)
{
}

OutputFile::~OutputFile()
{
    if (!committed)
        discard();
}

// The permission test matters because a rename needs write access to the folder, not to the file
// it replaces, so a read-only file would otherwise be overwritten. Mode 0444 has no write bit and
// is refused even for root; mode 0644 on another user's file passes that test but fails at access
// for an ordinary user.
juce::Result OutputFile::checkDestination (const juce::File& destination)
{
    const auto name = destination.getFullPathName();
    juce::File target;

    if (auto result = resolve (destination, target); result.failed())
        return result;

    struct stat info;

    if (::stat (target.getFullPathName().toRawUTF8(), &info) != 0)
    {
        if (!target.getParentDirectory().isDirectory())
            return juce::Result::fail ("cannot write " + name + ": folder " +
                                       target.getParentDirectory().getFullPathName() + " does not exist");

        return juce::Result::ok();
    }

    if (S_ISDIR (info.st_mode))
        return juce::Result::fail ("cannot write " + name + ": it is a folder");

    if (S_ISCHR (info.st_mode) || S_ISBLK (info.st_mode))
        return juce::Result::fail ("cannot write " + name + ": it is a device, not a file");

    if (S_ISFIFO (info.st_mode))
        return juce::Result::fail ("cannot write " + name + ": it is a FIFO (named pipe), not a file");

    if (!S_ISREG (info.st_mode))
        return juce::Result::fail ("cannot write " + name + ": it is not a regular file");

    // Root may write anything, so the mode is asked as well: a file that nobody may write stays as it is.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
        ::access (target.getFullPathName().toRawUTF8(), W_OK) != 0)
        return juce::Result::fail ("cannot write " + name + ": it is read-only");

    return juce::Result::ok();
}

juce::Result OutputFile::open()
{
    if (auto result = checkDestination (destination); result.failed())
        return result;

    if (auto result = resolve (destination, target); result.failed())
        return result;

    const auto folder = target.getParentDirectory();

    // O_EXCL makes the open fail when the name is taken, so no existing file is opened. Only that
    // case, EEXIST, is worth another random name; other errors return at once.
    for (int attempt = 0; attempt < 100 && handle < 0; ++attempt)
    {
        temporary =
            folder.getChildFile ("." + target.getFileName() + ".orvante-" +
                                 juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        handle =
            ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | openFlags, 0666);

        if (handle < 0 && errno != EEXIST)
            return fail ("creating a file beside it", errno);
    }

    if (handle < 0)
        return fail ("creating a file beside it", EEXIST);

    copyPermissions (handle, target);
    return juce::Result::ok();
}

std::unique_ptr<juce::OutputStream> OutputFile::createStream()
{
    return std::make_unique<Stream> (*this);
}

juce::Result OutputFile::finish()
{
    if (finished)
        return juce::Result::ok();

    // No open file: either open did not succeed, or an earlier finish failed and closed it. A kept
    // failure is reported again; without one the answer is EBADF.
    if (handle < 0)
        return fail (failedStep != nullptr ? failedStep : "writing", failedErrno != 0 ? failedErrno : EBADF);

    if (failedStep == nullptr && syncToDisk (handle) != 0)
        recordFailure ("syncing it to the disk", errno);

    // Closed even after a failure. The handle is reset whatever close returns, so that discard
    // cannot close the same number a second time, when it may already belong to another file.
    const auto closed = ::close (handle);
    const auto closeErrno = errno;
    handle = -1;

    if (failedStep == nullptr && closed != 0)
        recordFailure ("closing it", closeErrno);

    if (failedStep != nullptr)
    {
        discard();
        return fail (failedStep, failedErrno);
    }

    finished = true;
    return juce::Result::ok();
}

juce::Result OutputFile::commit()
{
    jassert (finished);

    if (renameOver (temporary, target) != 0)
    {
        // Saved first, because the unlink in discard may overwrite errno.
        const auto renameErrno = errno;
        discard();
        return fail ("renaming the finished file", renameErrno);
    }

    committed = true;

    syncFolder (target.getParentDirectory());
    return juce::Result::ok();
}

juce::Result OutputFile::fail (const juce::String& step, int errorNumber) const
{
    return juce::Result::fail ("cannot write " + destination.getFullPathName() + ": " +
                               systemError (errorNumber) + " (" + step + ")");
}

void OutputFile::recordFailure (const char* step, int errorNumber)
{
    // The first failure is the cause; later ones tend to follow from it and would hide it.
    if (failedStep == nullptr)
    {
        failedStep = step;
        failedErrno = errorNumber;
    }
}

bool OutputFile::writeAll (const void* data, size_t numBytes)
{
    const auto* bytes = static_cast<const char*> (data);

    while (numBytes > 0 && failedStep == nullptr)
    {
        // write may take fewer bytes than asked, for instance 40000 of 65536, and the loop then
        // goes on with the remaining 25536. EINTR means a signal came before any byte was written,
        // so the same call is repeated.
        const auto written = ::write (handle, bytes, numBytes);

        if (written < 0 && errno == EINTR)
            continue;

        // A return of 0 sets no errno, and repeating the call could loop without end, so it is
        // recorded as a full disk.
        if (written <= 0)
        {
            recordFailure ("writing", written < 0 ? errno : ENOSPC);
            return false;
        }

        bytes += written;
        numBytes -= (size_t) written;
    }

    return failedStep == nullptr;
}

void OutputFile::discard()
{
    if (handle >= 0)
    {
        ::close (handle);
        handle = -1;
    }

    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    temporary = juce::File();
}
