/*
 * Turns numeric HID usage pages and usages into display text. Page names come from a small list
 * with a numeric fallback, so a page always gets some text. Usage names come from one sorted table
 * per supported page, searched by bisection, and a missing name is reported as nullptr so that the
 * caller can choose its own fallback. All tables are constant data, so there is no setup, no
 * shared mutable state and no required order of calls.
 */
#include "monitor/usbprobe/HIDUsageTables.h"

#include "monitor/usbprobe/ProbeHelpers.h"

#include <algorithm>
#include <iterator>
#include <span>

namespace moorline {

namespace {

// One row of a usage table. A table must stay in ascending order without repeated usages, because
// lookup bisects it; a row put in the wrong place can make itself or its neighbours impossible to
// find, with no error at build time or at run time.
struct UsageName {
    // Usage IDs are 16 bits wide in HID. The search key has 32 bits and is compared at full width,
    // so a key of 0x10030 does not match the entry 0x30.
    std::uint16_t usage;
    // Points to a string literal, which lives as long as the program. That is why usageName can
    // hand the pointer out without copying, and why callers must not free it.
    const char* name;
};

// Each table is sorted by usage.

constexpr UsageName kGenericDesktop[] = {
    {0x00, "Undefined"},
    {0x01, "Pointer"},
    {0x02, "Mouse"},
    {0x04, "Joystick"},
    {0x05, "GamePad"},
    {0x06, "Keyboard"},
    {0x07, "Keypad"},
    {0x08, "Multi-axis Controller"},
    {0x09, "Tablet PC System Controls"},
    {0x30, "X"},
    {0x31, "Y"},
    {0x32, "Z"},
    {0x33, "Rx"},
    {0x34, "Ry"},
    {0x35, "Rz"},
    {0x36, "Slider"},
    {0x37, "Dial"},
    {0x38, "Wheel"},
    {0x39, "Hat Switch"},
    {0x3A, "Counted Buffer"},
    {0x3B, "Byte Count"},
    {0x3C, "Motion Wakeup"},
    {0x3D, "Start"},
    {0x3E, "Select"},
    {0x40, "Vx"},
    {0x41, "Vy"},
    {0x42, "Vz"},
    {0x43, "Vbrx"},
    {0x44, "Vbry"},
    {0x45, "Vbrz"},
    {0x46, "Vno"},
    {0x47, "Feature Notification"},
    {0x48, "Resolution Multiplier"},
    {0x80, "System Control"},
    {0x81, "System Power Down"},
    {0x82, "System Sleep"},
    {0x83, "System Wake Up"},
    {0x84, "System Context Menu"},
    {0x85, "System Main Menu"},
    {0x86, "System App Menu"},
    {0x87, "System Menu Help"},
    {0x88, "System Menu Exit"},
    {0x89, "System Menu Select"},
    {0x8A, "System Menu Right"},
    {0x8B, "System Menu Left"},
    {0x8C, "System Menu Up"},
    {0x8D, "System Menu Down"},
    {0x8E, "System Cold Restart"},
    {0x8F, "System Warm Restart"},
    {0x90, "D-pad Up"},
    {0x91, "D-pad Down"},
    {0x92, "D-pad Right"},
    {0x93, "D-pad Left"},
    {0xA0, "System Dock"},
    {0xA1, "System Undock"},
    {0xA2, "System Setup"},
    {0xA3, "System Break"},
    {0xA4, "System Debugger Break"},
    {0xA5, "Application Break"},
    {0xA6, "Application Debugger Break"},
    {0xA7, "System Speaker Mute"},
    {0xA8, "System Hibernate"},
    {0xB0, "System Display Invert"},
    {0xB1, "System Display Internal"},
    {0xB2, "System Display External"},
    {0xB3, "System Display Both"},
    {0xB4, "System Display Dual"},
    {0xB5, "System Display Toggle Int/Ext"},
    {0xB6, "System Display Swap Primary/Secondary"},
    {0xB7, "System Display LCD Autoscale"},
};

// Physical interface devices (force feedback). "DC Stoop All Effects" is the text this tree
// has always shown for usage 0x99; readers and saved dumps match on it.
constexpr UsageName kPID[] = {
    {0x00, "Undefined"},
    {0x01, "Physical Interface Device"},
    {0x20, "Normal"},
    {0x21, "Set Effect Report"},
    {0x22, "Effect Block Index"},
    {0x23, "Parameter Block Offset"},
    {0x24, "ROM Flag"},
    {0x25, "Effect Type"},
    {0x26, "ET Constant Force"},
    {0x27, "ET Ramp"},
    {0x28, "ET Custom Force Data"},
    {0x30, "ET Square"},
    {0x31, "ET Sine"},
    {0x32, "ET Triangle"},
    {0x33, "ET Sawtooth Up"},
    {0x34, "ET Sawtooth Down"},
    {0x40, "ET Spring"},
    {0x41, "ET Damper"},
    {0x42, "ET Inertia"},
    {0x43, "ET Friction"},
    {0x50, "Duration"},
    {0x51, "Sample Period"},
    {0x52, "Gain"},
    {0x53, "Trigger Button"},
    {0x54, "Trigger Repeat Interval"},
    {0x55, "Axes Enable"},
    {0x56, "Direction Enable"},
    {0x57, "Direction"},
    {0x58, "Type Specific Block Offset"},
    {0x59, "Block Type"},
    {0x5A, "Set Envelope Report"},
    {0x5B, "Attack Level"},
    {0x5C, "Attack Time"},
    {0x5D, "Fade Level"},
    {0x5E, "Fade Time"},
    {0x5F, "Set Condition Report"},
    {0x60, "CP Offset"},
    {0x61, "Positive Coefficient"},
    {0x62, "Negative Coefficient"},
    {0x63, "Positive Saturation"},
    {0x64, "Negative Saturation"},
    {0x65, "Dead Band"},
    {0x66, "Download Force Sample"},
    {0x67, "Isoch Custom Force Enable"},
    {0x68, "Custom Force Data Report"},
    {0x69, "Custom Force Data"},
    {0x6A, "Custom Force Vendor Defined Data"},
    {0x6B, "Set Custom Force Report"},
    {0x6C, "Custom Force Data Offset"},
    {0x6D, "Sample Count"},
    {0x6E, "Set Periodic Report"},
    {0x6F, "Offset"},
    {0x70, "Magnitude"},
    {0x71, "Phase"},
    {0x72, "Period"},
    {0x73, "Set Constant Force Report"},
    {0x74, "Set Ramp Force Report"},
    {0x75, "Ramp Start"},
    {0x76, "Ramp End"},
    {0x77, "Effect Operation Report"},
    {0x78, "Effect Operation"},
    {0x79, "Op Effect Start"},
    {0x7A, "Op Effect Start Solo"},
    {0x7B, "Op Effect Stop"},
    {0x7C, "Loop Count"},
    {0x7D, "Device Gain Report"},
    {0x7E, "Device Gain"},
    {0x7F, "PID Pool Report"},
    {0x80, "RAM Pool Size"},
    {0x81, "ROM Pool Size"},
    {0x82, "ROM Effect Block Count"},
    {0x83, "Simultaneous Effects Max"},
    {0x84, "Pool Alignment"},
    {0x85, "PID Pool Move Report"},
    {0x86, "Move Source"},
    {0x87, "Move Destination"},
    {0x88, "Move Length"},
    {0x89, "PID Block Load Report"},
    {0x8B, "Block Load Status"},
    {0x8C, "Block Load Success"},
    {0x8D, "Block Load Full"},
    {0x8E, "Block Load Error"},
    {0x8F, "Block Handle"},
    {0x90, "PID Block Free Report"},
    {0x91, "Type Specific Block Handle"},
    {0x92, "PID State Report"},
    {0x94, "Effect Playing"},
    {0x95, "PID Device Control Report"},
    {0x96, "PID Device Control"},
    {0x97, "DC Enable Actuators"},
    {0x98, "DC Disable Actuators"},
    {0x99, "DC Stoop All Effects"},
    {0x9A, "DC Device Reset"},
    {0x9B, "DC Device Pause"},
    {0x9C, "DC Device Continue"},
    {0x9F, "Device Paused"},
    {0xA0, "Actuators Enabled"},
    {0xA4, "Safety Switch"},
    {0xA5, "Actuator Override Switch"},
    {0xA6, "Actuator Power"},
    {0xA7, "Start Delay"},
    {0xA8, "Parameter Block Size"},
    {0xA9, "Device Managed Pool"},
    {0xAA, "Shared Parameter Blocks"},
    {0xAB, "Create New Effect Report"},
    {0xAC, "RAM Pool Available"},
};

// Smart batteries and chargers. "SMBChargerStatus" and "Aboslute State of Charge" are kept
// as this tree has always written them.
constexpr UsageName kBatterySystem[] = {
    {0x00, "Battery System Undefined"},
    {0x01, "SMB Battery Mode"},
    {0x02, "SMB Battery Status"},
    {0x03, "SMB Alarm Warning"},
    {0x04, "SMB Charger Mode"},
    {0x05, "SMBChargerStatus"},
    {0x06, "SMB Charger Spec Info"},
    {0x07, "SMB Selector State"},
    {0x08, "SMB Selector Presets"},
    {0x09, "SMB Selector Info"},
    {0x10, "Optional Mfg Function 1"},
    {0x11, "Optional Mfg Function 2"},
    {0x12, "Optional Mfg Function 3"},
    {0x13, "Optional Mfg Function 4"},
    {0x14, "Optional Mfg Function 5"},
    {0x15, "Connection To SMBus"},
    {0x16, "Output Connection"},
    {0x17, "Charger Connection"},
    {0x18, "Battery Insertion"},
    {0x19, "Use Next"},
    {0x1A, "OK To Use"},
    {0x1B, "Battery Supported"},
    {0x1C, "Selector Revision"},
    {0x1D, "Charging Indicator"},
    {0x28, "Manufacturer Access"},
    {0x29, "Remaining Capacity Limit"},
    {0x2A, "Remaining Time Limit"},
    {0x2B, "At Rate"},
    {0x2C, "Capacity Mode"},
    {0x2D, "Broadcast To Charger"},
    {0x2E, "Primary Battery"},
    {0x2F, "Charge Controller"},
    {0x40, "Terminate Charge"},
    {0x41, "Terminate Discharge"},
    {0x42, "Below Remaining Capacity Limit"},
    {0x43, "Remaining Time Limit Expired"},
    {0x44, "Charging"},
    {0x45, "Discharging"},
    {0x46, "Fully Charged"},
    {0x47, "Fully Discharged"},
    {0x48, "Conditioning Flag"},
    {0x49, "At Rate OK"},
    {0x4A, "SMB Error Code"},
    {0x4B, "Need Replacement"},
    {0x60, "At Rate Time To Full"},
    {0x61, "At Rate Time To Empty"},
    {0x62, "Average Current"},
    {0x63, "Max Error"},
    {0x64, "Relative State Of Charge"},
    {0x65, "Aboslute State of Charge"},
    {0x66, "Remaining Capacity"},
    {0x67, "Full Charge Capacity"},
    {0x68, "Run Time To Empty"},
    {0x69, "Average Time To Empty"},
    {0x6A, "Average Time To Full"},
    {0x6B, "Cycle Count"},
    {0x80, "Batt Pack Model Level"},
    {0x81, "Internal Charge Controller"},
    {0x82, "Primary Battery Support"},
    {0x83, "Design Capacity"},
    {0x84, "Specification Info"},
    {0x85, "Manufacturer Date"},
    {0x86, "Serial Number"},
    {0x87, "iManufacturer Name"},
    {0x88, "iDevice Name"},
    {0x89, "iDevice Chemistry"},
    {0x8A, "Manufacturer Data"},
    {0x8B, "Rechargeable"},
    {0x8C, "Warning Capacity Limit"},
    {0x8D, "Capacity Granularity 1"},
    {0x8E, "Capacity Granularity 2"},
    {0x8F, "iOEM Information"},
    {0xC0, "Inhibit Charge"},
    {0xC1, "Enable Polling"},
    {0xC2, "Reset To Zero"},
    {0xD0, "AC Present"},
    {0xD1, "Battery Present"},
    {0xD2, "Power Fail"},
    {0xD3, "Alarm Inhibited"},
    {0xD4, "Thermistor Under Range"},
    {0xD5, "Thermistor Hot"},
    {0xD6, "Thermistor Cold"},
    {0xD7, "Thermistor Over Range"},
    {0xD8, "Voltage Out Of Range"},
    {0xD9, "Current Out Of Range"},
    {0xDA, "Current Not Regulated"},
    {0xDB, "Voltage Not Regulated"},
    {0xDC, "Master Mode"},
    {0xF0, "Charger Selector Support"},
    {0xF1, "Charger Spec"},
    {0xF2, "Level 2"},
    {0xF3, "Level 3"},
};

// Finds the name for an exact usage, or returns nullptr. Taking a span lets the tables, which have
// different lengths, share this one search, and the length comes from the array itself, so adding
// a row needs no other change.
const char* lookup(std::span<const UsageName> table, std::uint32_t usage) {
    // Yields the first row whose usage is not below the key. The comparison takes the row first
    // and the key second, the argument order that lower_bound uses, so no dummy row has to be
    // built for the key.
    auto it = std::lower_bound(
        table.begin(), table.end(), usage,
        [](const UsageName& entry, std::uint32_t key) { return entry.usage < key; });
    // The search stops at the next larger row when the usage is absent, so equality has to be
    // checked: Generic Desktop 0x03 lands on 0x04 "Joystick" and must give nullptr. The end test
    // has to come first, because a usage above the last row, such as 0xB8 on that page, leaves
    // nothing to dereference.
    return it != table.end() && it->usage == usage ? it->name : nullptr;
}

// One row of the page list. The page is kept at the full 32 bits of the parameter, so the
// comparison needs no conversion.
struct PageName {
    std::uint32_t page;
    const char* name;
};

// Pages are written in decimal here but in hex in usageName: 15 is 0x0F and 133 is 0x85. A page
// listed here need not have a usage table. Gaps such as 6 and 14 are allowed, and their pages are
// shown as numbers.
constexpr PageName kPages[] = {
    {1, "Generic Desktop"},
    {2, "Simulation Controls"},
    {3, "VR Controls"},
    {4, "Sports Controls"},
    {5, "Game Controls"},
    {7, "Keyboard/Keypad"},
    {8, "LED"},
    {9, "Button"},
    {10, "Ordinal"},
    {11, "Telephony Device"},
    {12, "Consumer"},
    {13, "Digitizer"},
    {15, "PID"},
    {16, "Unicode"},
    {20, "Alphanumeric Display"},
    {128, "Monitor"},
    {129, "Monitor Enumerated Values"},
    {130, "VESA Virtual Controls"},
    {131, "Monitor Class reserved"},
    {132, "Power Device"},
    {133, "Battery System"},
    {134, "Power Class reserved"},
    {135, "Power Class reserved"},
};

} // namespace

// Tries the list first, then the vendor range, then the bare number. It returns a string by value
// because the last two forms are built for the call and have no static text to point to.
std::string HIDUsageTables::usagePageName(std::uint32_t page) {
    // A plain scan, so unlike the usage tables this list does not depend on its order. A page
    // entered twice would show the name of the earlier row.
    for (const PageName& entry : kPages) {
        if (entry.page == page)
            return entry.name;
    }
    // Vendor pages are numbered from the start of their range: 0xFF00 gives 0, 0xFF03 gives 3 and
    // 0xFFFF gives 255. The upper bound matters because page has 32 bits; 0x10000 falls through
    // and is shown as 65536.
    if (page >= 0xFF00 && page <= 0xFFFF)
        return ProbeFormat("Vendor defined %u", page - 0xFF00);
    // Page 6 is not in the list and comes out as "6", in decimal even though pages are often
    // quoted in hex.
    return ProbeFormat("%u", page);
}

// The page has to be chosen before the usage, since the same number means different things on
// different pages: 0x44 is "Vbry" on page 0x01 and "Charging" on page 0x85. The result may be
// nullptr, so it must be checked before it is used as a string.
const char* HIDUsageTables::usageName(std::uint32_t page, std::uint32_t usage) {
    switch (page) {
    // Usage 0 has its own row in each of the tables, so it returns an "Undefined" text and not
    // nullptr.
    case 0x01:
        return lookup(kGenericDesktop, usage);
    // This table has holes inside its range; 0x8A and 0x93, for example, return nullptr although
    // their neighbours have names.
    case 0x0F:
        return lookup(kPID, usage);
    // Page 0x84, "Power Device", is a separate page without a table, so its usages are not looked
    // up here.
    case 0x85:
        return lookup(kBatterySystem, usage);
    // Pages that have a name but no table, such as Consumer (12), end here, as do the vendor
    // pages. To support another page, add a sorted table and a case for it.
    default:
        return nullptr;
    }
}

} // namespace moorline
