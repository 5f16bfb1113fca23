#pragma once

// Profiles: a device's configuration as a JSON file, so one device's settings can be kept,
// compared and written to another device. Widget-free; the command line and the programming
// window decide how to show what these functions report.
//
// The file is one UTF-8 JSON object:
//   "programator-profile": 1            the format's version, required
//   "encoder", "master", "slave"        one object per block, each optional
// Inside a block the keys are the settings records' member names. A number field is a JSON
// number, a text field a string, a check box a boolean, a choice its item index in the
// dialog's order; the eight-entry tables (RouteAddress, RoutePort, InputUsed,
// InputNormallyOpen) are arrays of exactly 8. A block may hold any subset of its keys.
//
// What a profile never holds: access codes (they are not part of any record), and the slave's
// PreservedBytes, EncoderVersion and DeviceCode (they belong to the device that was read; a
// profile written to another device must not give it someone else's identity). GprsPassword
// and SimPin are written only when asked for.
//
// The parts, by what they do: ProfileTypes.h (the profile in memory), ProfileReader.h (the file
// read and checked), ProfileWriter.h (blocks from records, the file written), ProfileCompare.h
// (overlay and comparison).

#include "ProfileCompare.h"
#include "ProfileReader.h"
#include "ProfileTypes.h"
#include "ProfileWriter.h"
