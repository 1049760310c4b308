#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <stdexcept>

// A serial port as the station's device routines use it: a port name ("COM3" or a device path),
// the line settings, open/close, buffer clearing, direct reads for probing, and the received data
// for a bound packet splitter. The settings can be stored in and loaded from an INI file.
//
// The name may be a stable one (a /dev/serial/by-id link, or a link the terminal settings map a
// COM port to): it is resolved on every open, and the device found there is trusted only when its
// identity (DeviceIdentity.h) is the one the port first opened under that name. A device that
// fails under an open port (unplugged, hung up, a read error) closes the port and is reported
// with `lost`; reopening it is the business of a DeviceSupervisor.
namespace norix::serial {

// A failure of the port itself (open, read, write); other errors are not of this class.
class ComPortError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class StopBits { One, OneAndHalf, Two };
enum class Parity { None, Even, Odd, Mark, Space };
enum class FlowControl { None, Hardware, Software };

struct LineSettings {
    QString port = QStringLiteral("COM1");
    int baudRate = 9600;
    int dataBits = 8;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::None;
};

class ComPort : public QObject {
    Q_OBJECT
public:
    explicit ComPort(QObject* parent = nullptr);
    ~ComPort() override;

    const LineSettings& settings() const { return settings_; }
    QString port() const { return settings_.port; }
    void setPort(const QString& name);
    void setBaudRate(int rate);
    void setDataBits(int bits);
    void setStopBits(StopBits bits);
    void setParity(Parity parity);
    void setFlowControl(FlowControl flow);

    // Opens the device that the port name stands for, exclusively. Throws ComPortError, also when
    // the name now leads to a device other than the one first opened under it.
    void open();
    void close();
    bool connected() const { return serial_.isOpen(); }
    // True when the device failed and closed the port, until it is opened or closed again.
    bool lostDevice() const { return lost_; }
    // The device the open port reads (the name resolved), and the identity trusted for the name.
    QString device() const { return device_; }
    QString identity() const { return identity_; }
    // Why the open port no longer reads its device (hung up, gone, or the name now leads to
    // another one); empty while it is sound, or when it is not open.
    QString fault() const;
    // Closes the port as its device failed: `lost` is emitted (once, queued) with the reason.
    void markLost(const QString& reason);

    void clearBuffers(bool input, bool output);
    // NUL characters received while set are dropped before they reach a listener.
    void setDiscardNull(bool discard) { discardNull_ = discard; }
    bool discardNull() const { return discardNull_; }
    // Reads what the device has now, at most `maxBytes`, without waiting. Throws ComPortError.
    QByteArray readAvailable(int maxBytes);
    // Throws ComPortError when the port is closed or the write fails.
    void write(const QByteArray& data);

    // The INI form of the settings (group "ComPort"); errors throw std::runtime_error.
    void storeSettings(const QString& iniFile) const;
    void loadSettings(const QString& iniFile);

signals:
    // Data received while the event loop runs; a bound packet splitter listens here.
    void dataReceived(const QByteArray& data);
    // The port opened its device (again): what a listener kept of the earlier data is stale.
    void opened();
    // The device failed and the port closed.
    void lost(const QString& reason);

private:
    void dispatchReceived();
    void serialError(QSerialPort::SerialPortError error);
    QByteArray dropCleared(QByteArray data);
    void apply(const QString& device);

    QSerialPort serial_;
    LineSettings settings_;
    bool probing_ = false;
    bool discardNull_ = false;
    // Bytes the device held when its input was cleared; they are dropped as they are read.
    qint64 toDiscard_ = 0;
    QString device_;
    quint64 deviceNumber_ = 0;  // st_rdev of the device open
    QString identity_;
    bool lost_ = false;
    bool failing_ = false;  // a loss is being reported
};

QString toText(StopBits bits);
QString toText(Parity parity);
QString toText(FlowControl flow);

}  // namespace norix::serial
