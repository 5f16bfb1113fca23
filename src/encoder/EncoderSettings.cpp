#include "EncoderSettings.h"

bool EncoderSettings::operator==(const EncoderSettings &other) const {
    return Base1Address == other.Base1Address && Base1InputRepeats == other.Base1InputRepeats &&
           Base1TestRepeats == other.Base1TestRepeats &&
           Base1RepeatInterval == other.Base1RepeatInterval && Base2Address == other.Base2Address &&
           Base2InputRepeats == other.Base2InputRepeats &&
           Base2TestRepeats == other.Base2TestRepeats &&
           Base2RepeatInterval == other.Base2RepeatInterval &&
           Base1MessageContent == other.Base1MessageContent &&
           Base2MessageContent == other.Base2MessageContent && GpsMode == other.GpsMode &&
           GpsPowerOnTime == other.GpsPowerOnTime && InputUsed == other.InputUsed &&
           InputNormallyOpen == other.InputNormallyOpen &&
           Output1PowerOnState == other.Output1PowerOnState &&
           Output2PowerOnState == other.Output2PowerOnState &&
           InfoIntervalEngineOn == other.InfoIntervalEngineOn &&
           InfoIntervalEngineOff == other.InfoIntervalEngineOff;
}
