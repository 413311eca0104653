#pragma once
// CdImageProvider: a virtual CD drive whose disc is a BIN/CUE image. It answers the CDBs a
// real MMC drive answers (INQUIRY, TEST UNIT READY, START STOP UNIT, READ TOC, READ CD,
// READ(10), READ(12)) with the same data, status and sense, and rejects the rest as an
// unknown command. The CUE sheet is read again whenever the drive is asked whether it is
// ready or for its table of contents, so replacing the image is like changing the disc.
// A sheet that gives no disc is reported on stderr with its reason, once until it changes.
#include <string>

#include "cd/CdImage.h"
#include "cd/ScsiProvider.h"

class CdImageProvider : public ScsiProvider {
public:
    explicit CdImageProvider(std::string cuePath);

    int adapterCount() override;
    int targetCount(int adapter) override;
    uint8_t deviceType(int adapter, int target, int lun, uint8_t& type) override;
    uint8_t execute(ScsiRequest& request) override;

private:
    bool reload();
    uint8_t inquiry(ScsiRequest& request);
    uint8_t readToc(ScsiRequest& request);
    uint8_t readCd(ScsiRequest& request);
    uint8_t readUserData(ScsiRequest& request, uint32_t count);

    std::string cuePath_;
    CdImage image_;
    bool loaded_ = false;
    std::string reported_;  // the reason last reported for giving no disc
};
