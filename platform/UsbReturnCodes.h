#pragma once

#include <cstdint>

namespace moorline {

// Return codes of the USB port. The values are those of the platform constants the probe
// prints by name ("kIOReturnNotResponding (0xe00002ed)"), so recordings and logs compare
// directly with captures taken elsewhere.
using IOReturn = std::uint32_t;

inline constexpr IOReturn kIOReturnSuccess = 0;
inline constexpr IOReturn kIOReturnError = 0xE00002BC;
inline constexpr IOReturn kIOReturnNoMemory = 0xE00002BD;
inline constexpr IOReturn kIOReturnNoResources = 0xE00002BE;
inline constexpr IOReturn kIOReturnIPCError = 0xE00002BF;
inline constexpr IOReturn kIOReturnNoDevice = 0xE00002C0;
inline constexpr IOReturn kIOReturnNotPrivileged = 0xE00002C1;
inline constexpr IOReturn kIOReturnBadArgument = 0xE00002C2;
inline constexpr IOReturn kIOReturnExclusiveAccess = 0xE00002C5;
inline constexpr IOReturn kIOReturnUnsupported = 0xE00002C7;
inline constexpr IOReturn kIOReturnInternalError = 0xE00002C9;
inline constexpr IOReturn kIOReturnNotOpen = 0xE00002CD;
inline constexpr IOReturn kIOReturnBusy = 0xE00002D5;
inline constexpr IOReturn kIOReturnTimeout = 0xE00002D6;
inline constexpr IOReturn kIOReturnUnderrun = 0xE00002E7;
inline constexpr IOReturn kIOReturnOverrun = 0xE00002E8;
inline constexpr IOReturn kIOReturnAborted = 0xE00002EB;
inline constexpr IOReturn kIOReturnNoBandwidth = 0xE00002EC;
inline constexpr IOReturn kIOReturnNotResponding = 0xE00002ED;
inline constexpr IOReturn kIOReturnIsoTooOld = 0xE00002EE;
inline constexpr IOReturn kIOReturnIsoTooNew = 0xE00002EF;
inline constexpr IOReturn kIOReturnNotFound = 0xE00002F0;

// USB family codes: 0xE0004000 | n.
inline constexpr IOReturn kIOUSBCRCErr = 0xE0004001;
inline constexpr IOReturn kIOUSBBitstufErr = 0xE0004002;
inline constexpr IOReturn kIOUSBDataToggleErr = 0xE0004003;
inline constexpr IOReturn kIOUSBPIDCheckErr = 0xE0004006;
inline constexpr IOReturn kIOUSBWrongPIDErr = 0xE0004007;
inline constexpr IOReturn kIOUSBReserved1Err = 0xE000400A;
inline constexpr IOReturn kIOUSBReserved2Err = 0xE000400B;
inline constexpr IOReturn kIOUSBBufferOverrunErr = 0xE000400C;
inline constexpr IOReturn kIOUSBBufferUnderrunErr = 0xE000400D;
inline constexpr IOReturn kIOUSBNotSent1Err = 0xE000400E;
inline constexpr IOReturn kIOUSBNotSent2Err = 0xE000400F;
inline constexpr IOReturn kIOUSBLinkErr = 0xE0004010;
inline constexpr IOReturn kIOUSBSyncRequestOnWLThread = 0xE000404A;
inline constexpr IOReturn kIOUSBHighSpeedSplitError = 0xE000404B;
inline constexpr IOReturn kIOUSBLowLatencyFrameListNotPreviouslyAllocated = 0xE000404C;
inline constexpr IOReturn kIOUSBLowLatencyBufferNotPreviouslyAllocated = 0xE000404D;
// Returned by the interface walk when no further interface descriptor exists.
inline constexpr IOReturn kIOUSBInterfaceNotFound = 0xE000404E;
inline constexpr IOReturn kIOUSBPipeStalled = 0xE000404F;
inline constexpr IOReturn kIOUSBTransactionReturned = 0xE0004050;
inline constexpr IOReturn kIOUSBTransactionTimeout = 0xE0004051;
inline constexpr IOReturn kIOUSBConfigNotFound = 0xE0004056;
inline constexpr IOReturn kIOUSBEndpointNotFound = 0xE0004057;
inline constexpr IOReturn kIOUSBNotEnoughPowerErr = 0xE000405D;
inline constexpr IOReturn kIOUSBNotEnoughPipesErr = 0xE000405E;
inline constexpr IOReturn kIOUSBNoAsyncPortErr = 0xE000405F;
inline constexpr IOReturn kIOUSBTooManyPipesErr = 0xE0004060;
inline constexpr IOReturn kIOUSBUnknownPipeErr = 0xE0004061;

} // namespace moorline
