#pragma once
// ScsiProvider: what carries a SCSI command block to a CD drive and back.
// The drive layer above asks the same questions of every provider: how many adapters, how
// many targets on one, what kind of device sits at (adapter, target, lun), and "run this
// CDB with this buffer, direction and time-out". The SG_IO provider answers them for the
// kernel's /dev/sr* drives, the image provider for a BIN/CUE disc image.
#include <cstdint>

// Request status, as a request block reports it.
namespace ScsiStatus {
constexpr uint8_t Pending = 0x00;    // not completed (a time-out leaves this)
constexpr uint8_t Completed = 0x01;  // completed without error
constexpr uint8_t Aborted = 0x02;
constexpr uint8_t Error = 0x04;      // completed with an error (check condition, transport)
constexpr uint8_t InvalidCommand = 0x80;
constexpr uint8_t InvalidAdapter = 0x81;
constexpr uint8_t NoDevice = 0x82;
}  // namespace ScsiStatus

enum class ScsiDirection : uint8_t { None, In, Out };

// The TEST UNIT READY wait: until the command completes.
constexpr uint32_t ScsiWaitForever = 0xFFFFFFFFu;

constexpr int ScsiSenseLength = 14;

struct ScsiRequest {
    uint8_t adapter = 0;
    uint8_t target = 0;
    uint8_t lun = 0;
    uint8_t cdb[16] = {};
    uint8_t cdbLength = 0;
    uint8_t* buffer = nullptr;
    uint32_t bufferLength = 0;
    ScsiDirection direction = ScsiDirection::None;
    uint32_t timeoutMs = 0;
    uint8_t sense[ScsiSenseLength] = {};  // filled on a check condition
};

class ScsiProvider {
public:
    virtual ~ScsiProvider() = default;

    // Number of host adapters.
    virtual int adapterCount() = 0;
    // Largest number of targets on the adapter (the caller treats 0 or more than 8 as 8).
    virtual int targetCount(int adapter) = 0;
    // Device type (5 = CD-ROM) at the address; the result is the request status.
    virtual uint8_t deviceType(int adapter, int target, int lun, uint8_t& type) = 0;
    // Runs the CDB and waits for it (at most timeoutMs); the result is the request status.
    virtual uint8_t execute(ScsiRequest& request) = 0;
};
