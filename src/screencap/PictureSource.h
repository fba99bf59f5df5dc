#pragma once

#include "src/base/HalvaneExport.h"

#include <QImage>
#include <QSize>

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

class SourceDataCallBack;

// Still pictures and slide shows as a stream of frames: the last picture
// given is repeated every switch time on a timer thread of its own, and a
// new picture pushes the old one out to the left over a few ticks unless the
// source is static. Copies share one source.
class HALVANE_API PictureSource {
public:
    PictureSource();
    PictureSource(const PictureSource& other);
    PictureSource& operator=(const PictureSource& other);
    ~PictureSource();

    void setCurrentPixmap(const QImage picture);
    void stopPictureSource();
    bool isPlaying();
    void setSwitchTime(int milliseconds);
    void setFrameRate(int rate);
    void setSourceSize(const QSize size);
    void setPicIsStatic(bool isStatic);
    void setDataCallback(boost::weak_ptr<SourceDataCallBack>& callback);

    class Impl;

private:
    boost::shared_ptr<Impl> impl_;
};
