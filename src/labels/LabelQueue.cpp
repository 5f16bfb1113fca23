#include "LabelQueue.h"

#include <QTimer>

class LabelQueue::Attempt {};

LabelQueue::LabelQueue(const PrinterDestination &destination, const QString &fileSuffix,
                       QObject *parent)
    : QObject(parent), m_destination(destination), m_fileSuffix(fileSuffix),
      m_retryTimer(new QTimer(this)) {
    m_retryTimer->setSingleShot(true);
}

LabelQueue::~LabelQueue() = default;
