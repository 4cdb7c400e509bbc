// Puts a device back where it was when a decoder that reads it directly is done with it, so
// that a Qt reader on the same device is not disturbed.
#pragma once

#include <QIODevice>

namespace texorel {

class DevicePositionKeeper {
  public:
    explicit DevicePositionKeeper(QIODevice& device) : device_(device), position_(device.pos()) {}
    ~DevicePositionKeeper() { device_.seek(position_); }
    DevicePositionKeeper(const DevicePositionKeeper&) = delete;
    DevicePositionKeeper& operator=(const DevicePositionKeeper&) = delete;

  private:
    QIODevice& device_;
    qint64 position_;
};

}  // namespace texorel
