#pragma once

// The encoder/GPS block in memory between a read and a write, in the form the dialogs show.

#include <QString>

#include <array>

struct EncoderSettings {
    QString Base1Address;
    QString Base1InputRepeats;
    QString Base1TestRepeats;
    QString Base1RepeatInterval;
    QString Base2Address;
    QString Base2InputRepeats;
    QString Base2TestRepeats;
    QString Base2RepeatInterval;
    int Base1MessageContent = 0;
    int Base2MessageContent = 0;
    int GpsMode = 0;
    QString GpsPowerOnTime;
    std::array<bool, 8> InputUsed{};         // indexed by bit number
    std::array<bool, 8> InputNormallyOpen{}; // indexed by bit number
    bool Output1PowerOnState = false;
    bool Output2PowerOnState = false;
    QString InfoIntervalEngineOn;
    QString InfoIntervalEngineOff;

    bool operator==(const EncoderSettings &other) const;
    bool operator!=(const EncoderSettings &other) const { return !(*this == other); }
};
