#pragma once

namespace client
{
class PlayerPaneSink;
class SidePanelSink;
class TableViewSink;

// What the game's main frame offers the model beside the framework's getters; the application
// finds it on the thread's main window.
class FrameViews
{
public:
    virtual ~FrameViews() = default;
    virtual TableViewSink* GameTableView() = 0;
    virtual SidePanelSink* SidePanel() = 0;
    virtual PlayerPaneSink* PlayerPane() = 0;
};

} // namespace client
