#pragma once
// SgIoProvider: runs CDBs on the kernel's CD drives (/dev/sr0, /dev/sr1, ...) through the
// SG_IO ioctl. Each drive stands as its own adapter with one target and lun 0.
#include <string>
#include <vector>

#include "cd/ScsiProvider.h"

class SgIoProvider : public ScsiProvider {
public:
    // Lists the /dev/sr* device files, in the order of their numbers.
    SgIoProvider();
    ~SgIoProvider() override;
    SgIoProvider(const SgIoProvider&) = delete;
    SgIoProvider& operator=(const SgIoProvider&) = delete;

    int adapterCount() override;
    int targetCount(int adapter) override;
    uint8_t deviceType(int adapter, int target, int lun, uint8_t& type) override;
    uint8_t execute(ScsiRequest& request) override;

private:
    struct Drive {
        std::string path;
        int fd = -1;
    };
    int openDrive(int adapter);

    std::vector<Drive> drives_;
};
