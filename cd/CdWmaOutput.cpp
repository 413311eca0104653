/*
 * Sends CD sectors to a WMA writer, stamping each block with its start time. The first error is
 * kept in error_, so later writes return false and finish returns that error.
 */
#include "cd/CdWmaOutput.h"

#include "cd/CdDrive.h"
#include "ui/UserDialogs.h"

#include <cerrno>

namespace {
// Ten sectors of 588 frames at 44100 Hz, in 100 ns units (truncated, as the writer takes it).
constexpr int64_t TenSectorsTime = 1333333;
}  // namespace

CdWmaOutput::CdWmaOutput(WmaProfile profile, QWidget* owner) : profile_(profile), owner_(owner) {}

bool CdWmaOutput::prepare(const std::string& path)
{
    sampleTime_ = 0;
    writer_ = beginWmaWriting(path.c_str(), profile_);
    if (!writer_) {
        showMessage(owner_,
                    "Cannot Open Output File.\n\nMake sure the file is\nnot in use by another "
                    "Application",
                    " Error");
        return false;
    }
    return true;
}

bool CdWmaOutput::write(const uint8_t* pcm, uint32_t sectors)
{
    if (!writer_ || sectors == 0)
        return error_ == 0;
    // EIO stands in when the writer fails without giving a code.
    if (!writeWmaSample(*writer_, sampleTime_, pcm, sectors * CdSectorBytes) && error_ == 0)
        error_ = wmaWriteError(*writer_) ? wmaWriteError(*writer_) : EIO;
    // Only a full block moves the clock, by 5880 / 44100 s; a shorter one is expected only at the
    // track's end, where no later stamp depends on it.
    if (sectors == 10)
        sampleTime_ += TenSectorsTime;
    return error_ == 0;
}

WriteError CdWmaOutput::finish()
{
    if (!writer_)
        return error_ != 0 ? error_ : EBADF;
    int error = 0;
    if (!endWmaWriting(writer_, &error) && error_ == 0)
        error_ = error ? error : EIO;
    return error_;
}
