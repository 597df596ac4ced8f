#include "monitor/usbprobe/BusProbeClass.h"

#include "monitor/usbprobe/ProbeHelpers.h"

namespace moorline {

namespace {

std::string describe(std::uint8_t number, const std::string& name) {
    if (name.empty())
        return ProbeFormat("%d", number);
    return ProbeFormat("%d   (%s)", number, name.c_str());
}

} // namespace

BusProbeClass BusProbeClass::withClass(std::uint8_t classNum, std::uint8_t subclassNum,
                                       std::uint8_t protocolNum) {
    BusProbeClass info;
    info.classNum_ = classNum;
    info.subclassNum_ = subclassNum;
    info.protocolNum_ = protocolNum;
    return info;
}

std::string BusProbeClass::classDescription() const {
    return describe(classNum_, className_);
}

std::string BusProbeClass::subclassDescription() const {
    return describe(subclassNum_, subclassName_);
}

std::string BusProbeClass::protocolDescription() const {
    return describe(protocolNum_, protocolName_);
}

std::string BusProbeClass::classText() const {
    if (!subclassName_.empty() && subclassName_ != className_)
        return className_ + "/" + subclassName_;
    return className_;
}

Json BusProbeClass::dictionaryVersionOfMe() const {
    return Json{{"classNum", classNum_},         {"subclassNum", subclassNum_},
                {"protocolNum", protocolNum_},   {"className", className_},
                {"subclassName", subclassName_}, {"protocolName", protocolName_}};
}

} // namespace moorline
