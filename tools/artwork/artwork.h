#pragma once

#include <QDir>

// One entry point per family of pictures. Each writes its PNG files into the
// given directory and throws std::runtime_error if a file cannot be written.
namespace artwork {

void drawMissionPictures(const QDir &calculatorDir);
void drawBeamDial(const QDir &calculatorDir);
void drawBallPictures(const QDir &calculatorDir);
void drawBallRack(const QDir &calculatorDir);
void drawSeasonIcon(const QDir &calculatorDir);
void drawLogo(const QDir &assetsDir);
void drawDigits(const QDir &timerDir);
void drawColons(const QDir &timerDir);

} // namespace artwork
