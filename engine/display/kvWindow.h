#pragma once
// Least form of the display layer's window: the event producer whose keys
// reach the input devices.
namespace Zuz::Display {

class kvEventProducer {
public:
    virtual ~kvEventProducer() = default;
};

class kvWindow : public kvEventProducer {};

} // namespace Zuz::Display
