#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <stdexcept>

// A serial port as the station's device routines use it: a port name ("COM3" or a device path),
// the line settings, open/close, buffer clearing, direct reads for probing, and the received data
// for a bound packet splitter. The settings can be stored in and loaded from an INI file.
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

    // Opens the device that the port name stands for, exclusively. Throws ComPortError.
    void open();
    void close();
    bool connected() const { return serial_.isOpen(); }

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

private:
    void dispatchReceived();
    QByteArray dropCleared(QByteArray data);
    void apply();

    QSerialPort serial_;
    LineSettings settings_;
    bool probing_ = false;
    bool discardNull_ = false;
    // Bytes the device held when its input was cleared; they are dropped as they are read.
    qint64 toDiscard_ = 0;
};

QString toText(StopBits bits);
QString toText(Parity parity);
QString toText(FlowControl flow);

}  // namespace norix::serial
