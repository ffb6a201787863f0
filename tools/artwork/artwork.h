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
// The same emblem as the program's icon for desktops, at the sizes of the hicolor icon theme,
// as iconsDir/hicolor/NxN/apps/<appId>.png, and the same pictures as the program file's icon on
// Windows (iconsDir/<appId>.ico) and the bundle's on macOS (iconsDir/<appId>.icns).
void drawDesktopIcons(const QDir &iconsDir, const QString &appId);
void drawLogo(const QDir &assetsDir);
void drawDigits(const QDir &timerDir);
void drawColons(const QDir &timerDir);

} // namespace artwork
