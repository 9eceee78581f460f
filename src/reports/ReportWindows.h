#pragma once
// Registers the report windows the main menu opens (the label printer types).
class EditorRegistry;
void RegisterReportWindows(EditorRegistry& registry);
