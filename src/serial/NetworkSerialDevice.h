// SerialDevice on a device server across the network: "rfc2217://" with Telnet COM-port
// control, "tcp://" as raw bytes. The engine's reader takes the server's bytes itself and
// decodes the Telnet layer in read(), so a reply costs no thread hand-over. What the engine
// writes goes through a local socket to a pump thread that encodes it, sends the client's
// commands, and reads the server while a line setting waits for its confirmation.
#pragma once

#include "serial/NetworkAddress.h"
#include "serial/Rfc2217Client.h"
#include "serial/SerialDevice.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zuvo {

class NetworkSerialDevice : public SerialDevice {
public:
    // How long a line setting waits for the server's confirmation.
    static constexpr std::chrono::milliseconds ConfirmLimit{2000};

    NetworkSerialDevice() = default;
    ~NetworkSerialDevice() override;
    NetworkSerialDevice(const NetworkSerialDevice&) = delete;
    NetworkSerialDevice& operator=(const NetworkSerialDevice&) = delete;

    // Takes "rfc2217://HOST:PORT" or "tcp://HOST:PORT"; throws ESerialError in network terms.
    void open(const QString& path) override;
    void close() override;
    bool isOpen() const override { return localFd_ >= 0; }
    int fd() const override { return localFd_; }
    // Ready when the server sent something or the pump holds bytes for the engine.
    int readFd() const override { return readyFd_; }

    // On "tcp://" the server's settings stand: both succeed without a word on the line.
    int setModemLines(bool dtr, bool rts) override;
    int applyLine(const LineSettings& settings) override;
    int unsentBytes() override;
    void flush(bool input, bool output) override;

    ssize_t read(void* buf, size_t len) override;
    ssize_t write(const void* buf, size_t len) override;

    bool lineCounts(LineCounts&) override { return false; }
    std::string errorText(int err) const override;

    // Whether the line settings can change (false on "tcp://").
    bool controlsLine() const { return address_.scheme == NetworkScheme::Rfc2217; }

private:
    // Sends what the client queued and waits until the server has confirmed it; 0 or an errno.
    int awaitConfirmation();
    void pumpLoop();
    void wakePump();
    void pumpFromServer();
    void pumpToServer();
    void serverGone(int err);
    // Reads what the server sent into toEngine_ (decoded); what recv(2) returned, errno kept.
    // `markHeld` sets heldFd_ for the bytes; read() settles it itself once it took its share.
    ssize_t takeFromServerLocked(bool markHeld = true);
    // Keeps heldFd_ readable exactly while toEngine_ holds bytes or the server is gone.
    void settleHeldLocked();

    NetworkAddress address_;
    int serverFd_ = -1;
    int localFd_ = -1; // the engine's end
    int pumpFd_ = -1;  // the pump's end
    int wakeFd_ = -1;
    int heldFd_ = -1;  // an eventfd: set while toEngine_ holds bytes
    int readyFd_ = -1; // an epoll set of serverFd_ and heldFd_
    bool heldSet_ = false;
    int awaiting_ = 0; // line settings waiting for their confirmation: the pump reads the server
    std::thread pump_;

    std::mutex mutex_;
    std::condition_variable changed_;
    Rfc2217Client client_;
    telnet::Bytes toServer_;
    telnet::Bytes toEngine_;
    bool stopping_ = false;
    int serverError_ = 0; // set once the server is gone
    const char* refused_ = "";
};

} // namespace zuvo
