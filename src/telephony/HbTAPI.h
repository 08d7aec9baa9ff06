#pragma once
// The call-control service of the modem connection: the telephone lines are
// the modems of the modem list; a line is opened, its connection properties
// read and set as an opaque block, a call placed through the Hayes modem
// (port opened, modem initialised, number dialled), and a monitoring thread
// turns the modem's replies and its carrier line into call-state
// notifications for the owner. Once connected, the call's open port is handed
// to the engine, which neither opens nor closes it.
#include "common/Errors.h"
#include "serial/Clock.h"
#include "serial/SerialPort.h"
#include "telephony/HayesReplies.h"
#include "telephony/ModemList.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zelny {

namespace tapi {
// Notification kinds (message numbers of the owner).
inline constexpr int kCallStateMessage = 1282;
inline constexpr int kLineMessage = 1283;

inline constexpr std::uint32_t LINECALLSTATE_BUSY = 0x40;
inline constexpr std::uint32_t LINECALLSTATE_CONNECTED = 0x100;
inline constexpr std::uint32_t LINECALLSTATE_DISCONNECTED = 0x4000;

inline constexpr std::uint32_t LINEBUSYMODE_STATION = 1;
inline constexpr std::uint32_t LINEBUSYMODE_TRUNK = 2;
inline constexpr std::uint32_t LINEBUSYMODE_UNAVAIL = 8;

inline constexpr std::uint32_t LINEDISCONNECTMODE_NORMAL = 1;
inline constexpr std::uint32_t LINEDISCONNECTMODE_REJECT = 4;
inline constexpr std::uint32_t LINEDISCONNECTMODE_BUSY = 0x20;
inline constexpr std::uint32_t LINEDISCONNECTMODE_NOANSWER = 0x40;
inline constexpr std::uint32_t LINEDISCONNECTMODE_NODIALTONE = 0x1000;

inline constexpr std::uint32_t LINEERR_BADDEVICEID = 0x80000002;
inline constexpr std::uint32_t LINEERR_CALLUNAVAIL = 0x80000005;
inline constexpr std::uint32_t LINEERR_INCOMPATIBLEAPIVERSION = 0x8000000C;
inline constexpr std::uint32_t LINEERR_REINIT = 0x80000052;

inline constexpr std::uint32_t LINEMEDIAMODE_DATAMODEM = 0x10;
inline constexpr std::uint32_t LINEFEATURE_MAKECALL = 0x08;
inline constexpr std::uint32_t LINEBEARERMODE_VOICE = 0x01;

inline constexpr std::uint32_t kApiVersion = 0x00020001;
} // namespace tapi

// A notification for the owner, in the order the events happened.
struct LineNotification {
    int message = 0; // tapi::kCallStateMessage or tapi::kLineMessage
    std::uint32_t first = 0;
    std::uint32_t second = 0;

    friend bool operator==(const LineNotification&, const LineNotification&) = default;
};

struct TLineInfo {
    int deviceIndex = 0;
    std::uint32_t apiVersion = 0;
    std::uint32_t permanentLineId = 0;
    std::string name;
    std::uint32_t mediaModes = 0;
    std::uint32_t lineFeatures = 0;
    std::uint32_t bearerModes = 0;
    ModemSettings settings; // as last set for this line (SetDevConfig)
};

// Errors of the service itself.
class EHbTAPI : public EZelnyError {
public:
    using EZelnyError::EZelnyError;
};

// A line operation refused with a line error code.
class EHbTAPILineErr : public EHbTAPI {
public:
    explicit EHbTAPILineErr(std::uint32_t code) : EHbTAPI(messageOf(code)), code_(code) {}
    std::uint32_t code() const { return code_; }
    static std::string messageOf(std::uint32_t code);

private:
    std::uint32_t code_;
};

class THbTAPI {
public:
    using LineSource = std::function<std::vector<ModemSettings>()>;
    using PortMaker = std::function<std::unique_ptr<SerialPort>(PortReporter&, const std::string& portName)>;
    using Notify = std::function<void(const LineNotification&)>;

    struct Timing {
        std::uint32_t replyMs = 3000;   // a command's OK
        std::uint32_t dialMs = 120000;  // from the dial command to its result
        std::uint32_t probeMs = 300;    // the "AT" probe before hanging up
        std::uint32_t guardMs = 1500;   // silence around "+++", with room over the usual 1 s
        std::uint32_t idleMs = 100;     // the monitoring thread's pause without a call
    };

    // lines: the modems, read at each initialisation. notify is called on
    // the monitoring thread (or in monitorStep) outside every lock.
    // runMonitor false leaves the monitoring to monitorStep (tests).
    THbTAPI(LineSource lines, PortMaker makePort, Clock& clock, Notify notify, bool runMonitor = true);
    ~THbTAPI();
    THbTAPI(const THbTAPI&) = delete;
    THbTAPI& operator=(const THbTAPI&) = delete;

    void Initialize();
    void Shutdown();
    void Reinitialize();
    void FillLinesInfos();
    TLineInfo GetLineInfo(int index) const;
    void Open(int index);
    void Close();
    void SetDevConfig(int index, const std::string& config);
    std::string GetDevConfig(int index) const;
    // Opens the modem's port, initialises the modem and dials; returns once
    // the dial command is out. The outcome arrives as notifications.
    void MakeCall(int index, const std::string& number, int countryCode);
    // The connected call's open port and the modem's port name.
    int CommHandle();
    std::string PortName();

    bool initialized() const { return initialized_; }
    bool isOpen() const { return open_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }

    // While true the engine reads the call's port: the monitor leaves its
    // bytes alone and watches the carrier line only. Waits for a read in
    // progress to end.
    void setPortInUse(bool inUse);
    // One round of the monitoring loop.
    void monitorStep();

    void setTiming(Timing timing) { timing_ = timing; }
    std::function<void(const std::string&)> OnStatus;

    // The dial string of a number typed by the user: digits, "*", "#", ","
    // and "W" kept, blanks, "-", "(", ")" and "/" dropped; anything else
    // raises EHbTAPI.
    static std::string dialDigits(const std::string& number);

private:
    enum class Phase { None, Dialling, Connected, Ended };
    class Reporter;

    void checkInitialized(const char* name) const;
    void checkDevice(const char* name, int index) const;
    void checkOpen(const char* name) const;
    void status(const std::string& text) const;
    // Sends a command and waits for its final reply; raises EHbTAPI.
    void command(const std::string& text);
    void hangUpLocked();
    void handleLine(const std::string& line, std::vector<LineNotification>& out);
    void monitorLoop();
    void stopMonitor();

    LineSource lineSource_;
    PortMaker makePort_;
    Clock& clock_;
    Notify notify_;
    bool runMonitor_;
    Timing timing_;

    bool initialized_ = false;
    bool open_ = false;
    int openIndex_ = -1;
    std::vector<TLineInfo> lines_;
    std::string number_;

    // Shared with the monitoring thread.
    std::mutex mutex_;
    std::unique_ptr<Reporter> reporter_;
    std::unique_ptr<SerialPort> port_;
    std::string portName_;
    Phase phase_ = Phase::None;
    bool portInUse_ = false;
    bool carrierSeen_ = false; // the carrier line was on when the call connected
    std::uint32_t dialStarted_ = 0;
    std::unique_ptr<ModemLineReader> reader_; // over port_

    std::thread monitor_;
    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopMonitor_ = false;
};

} // namespace zelny
