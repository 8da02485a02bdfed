/*
 * Answers both visibility queries with a fixed false and leaves updating and deleting empty, so
 * callers need no window.
 */
#include "gui/twsourcegui/preview/PreviewMode.h"

PreviewMode::PreviewMode(QT_UI* ui, QWidget* host) : m_Ui(ui), m_Host(host), m_UserSettings(nullptr) {}

bool PreviewMode::IsActiveAndVisible() const { return false; }

bool PreviewMode::IsPreviewWindowVisible() const { return false; }

void PreviewMode::UpdatePreview(int32_t) {}

void PreviewMode::DeletePreviewFile() {}
