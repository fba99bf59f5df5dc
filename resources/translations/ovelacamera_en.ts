<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>AboutOvelaCamera</name>
    <message>
        <source>AboutOvelaCamera</source>
        <translation>About Vantiro</translation>
    </message>
    <message>
        <source>%1 出品</source>
        <translation>Made by %1</translation>
    </message>
    <message>
        <source>标记码：</source>
        <translation>Device ID:</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>欢迎加入%1用户交流群</source>
        <translation>Join the %1 user group</translation>
    </message>
    <message>
        <source>官网地址：</source>
        <translation>Website:</translation>
    </message>
    <message>
        <source>Copyright © 2020 %1. All Rights Reserved.</source>
        <translation>Copyright © 2020 %1. All Rights Reserved.</translation>
    </message>
    <message>
        <source>Vantiro虚拟视频 %1版</source>
        <translation>Vantiro virtual camera %1</translation>
    </message>
</context>
<context>
    <name>CamerBasalWidget</name>
    <message>
        <source>CamerBasalWidget</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>温馨提示</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>即将开放，敬请期待！</source>
        <translation>Coming soon. Stay tuned!</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Online server</source>
        <translation>Online support</translation>
    </message>
    <message>
        <source>Group chat</source>
        <translation>Group chat</translation>
    </message>
    <message>
        <source>opens in your web browser</source>
        <translation>Opens in your web browser.</translation>
    </message>
    <message>
        <source>no web browser could open it</source>
        <translation>No web browser could open it.</translation>
    </message>
</context>
<context>
    <name>CameraMainUI</name>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Advisory</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>关闭麦克风</source>
        <translation>Mute the microphone</translation>
    </message>
    <message>
        <source>%1*%2</source>
        <translation>%1*%2</translation>
    </message>
    <message>
        <source>How to use</source>
        <translation>How to use</translation>
    </message>
    <message>
        <source>使用方法</source>
        <translation>How to use</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Take photo</source>
        <translation>Take photo</translation>
    </message>
    <message>
        <source>Turn off the camera</source>
        <translation>Turn off the camera</translation>
    </message>
    <message>
        <source>Turn on the camera</source>
        <translation>Turn on the camera</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>Start recording</translation>
    </message>
    <message>
        <source>Live effect</source>
        <translation>Live effect</translation>
    </message>
    <message>
        <source>Horizontal mode</source>
        <translation>Horizontal mode</translation>
    </message>
    <message>
        <source>can not open device</source>
        <translation>Cannot open the device</translation>
    </message>
    <message>
        <source>check device is normal</source>
        <translation>Check that the device works</translation>
    </message>
    <message>
        <source>camera beused by others</source>
        <translation>The camera is used by another program</translation>
    </message>
    <message>
        <source>There is no content</source>
        <translation>There is no content</translation>
    </message>
    <message>
        <source>turn on the camera or play video</source>
        <translation>Turn on the camera or play a video</translation>
    </message>
    <message>
        <source>recording failed</source>
        <translation>Recording failed</translation>
    </message>
    <message>
        <source>check the recording folder and try again</source>
        <translation>Check the recording folder and try again</translation>
    </message>
    <message>
        <source>now is recording continue will stop</source>
        <translation>Recording is running; going on will stop it</translation>
    </message>
    <message>
        <source>are you sure to continue</source>
        <translation>Are you sure you want to continue?</translation>
    </message>
    <message>
        <source>effect pictrue</source>
        <translation>Effect picture</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 is a folder</translation>
    </message>
    <message>
        <source>the program runs on its defaults</source>
        <translation>the program runs on its defaults</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 cannot be read</translation>
    </message>
    <message>
        <source>%1 is read-only</source>
        <translation>%1 is read-only</translation>
    </message>
    <message>
        <source>changes are lost at exit</source>
        <translation>changes are lost at exit</translation>
    </message>
    <message>
        <source>Settings are not saved</source>
        <translation>Settings are not saved</translation>
    </message>
    <message>
        <source>1. Sit before a plain backdrop of one colour (green works best), evenly lit.</source>
        <translation>1. Sit before a plain backdrop of one colour (green works best), evenly lit.</translation>
    </message>
    <message>
        <source>2. Turn the camera on and switch On/Off on in the Fantasy tab.</source>
        <translation>2. Turn the camera on and switch On/Off on in the Fantasy tab.</translation>
    </message>
    <message>
        <source>5. Click a background to put it behind you, or add your own pictures, GIFs and videos.</source>
        <translation>5. Click a background to put it behind you, or add your own pictures, GIFs and videos.</translation>
    </message>
    <message>
        <source>The photo could not be saved</source>
        <translation>The photo could not be saved</translation>
    </message>
    <message>
        <source>Photo saved</source>
        <translation>Photo saved</translation>
    </message>
    <message>
        <source>The camera was disconnected</source>
        <translation>The camera was disconnected</translation>
    </message>
    <message>
        <source>Programs see the standby picture</source>
        <translation>Programs see the standby picture</translation>
    </message>
    <message>
        <source>It comes back when plugged in again</source>
        <translation>It comes back when plugged in again</translation>
    </message>
    <message>
        <source>The disk is full</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>The recording folder was removed</source>
        <translation>The recording folder was removed</translation>
    </message>
    <message>
        <source>The recording file was deleted</source>
        <translation>The recording file was deleted</translation>
    </message>
    <message>
        <source>the recording stopped</source>
        <translation>The recording stopped</translation>
    </message>
    <message>
        <source>3. Click Pick beside Key colour, then click the backdrop in the preview.</source>
        <translation>3. Click Pick beside Key colour, then click the backdrop in the preview.</translation>
    </message>
    <message>
        <source>4. Move Similarity, Mix, Spill and Smooth until only you remain.</source>
        <translation>4. Move Similarity, Mix, Spill and Smooth until only you remain.</translation>
    </message>
    <message>
        <source>The server closed the connection</source>
        <translation>The server closed the connection</translation>
    </message>
    <message>
        <source>the push stopped</source>
        <translation>The push stopped</translation>
    </message>
    <message>
        <source>the recording did not start</source>
        <translation>The recording did not start</translation>
    </message>
    <message>
        <source>The server stopped taking the stream</source>
        <translation>The server stopped taking the stream</translation>
    </message>
    <message>
        <source>The recording file could not be made</source>
        <translation>The recording file could not be made</translation>
    </message>
    <message>
        <source>The recording could not be written</source>
        <translation>The recording could not be written</translation>
    </message>
    <message>
        <source>what was recorded until then is kept</source>
        <translation>What was recorded until then is kept</translation>
    </message>
    <message>
        <source>The recording folder cannot be written</source>
        <translation>The recording folder cannot be written</translation>
    </message>
    <message>
        <source>the network or the server is too slow</source>
        <translation>The network or the server is too slow</translation>
    </message>
    <message>
        <source>Viewers miss %1% of the live stream</source>
        <translation>Viewers miss %1% of the stream</translation>
    </message>
    <message>
        <source>The microphone sends no sound</source>
        <translation>The microphone sends no sound</translation>
    </message>
    <message>
        <source>Recordings have silence meanwhile</source>
        <translation>Recordings have silence meanwhile</translation>
    </message>
    <message>
        <source>Check that it is plugged in</source>
        <translation>Check that it is plugged in</translation>
    </message>
</context>
<context>
    <name>CameraMusicTrack</name>
    <message>
        <source>CameraMusicTrack</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>音轨</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>音调</source>
        <translation>Pitch</translation>
    </message>
</context>
<context>
    <name>CameraPopupWidget</name>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
</context>
<context>
    <name>CameraPropertyDialog</name>
    <message>
        <source>Camera properties</source>
        <translation>Camera properties</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Sharpness</source>
        <translation>Sharpness</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>Colour enable</source>
        <translation>Colour enable</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>White balance</translation>
    </message>
    <message>
        <source>Backlight compensation</source>
        <translation>Backlight compensation</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Pan</translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation>Tilt</translation>
    </message>
    <message>
        <source>Roll</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Exposure</translation>
    </message>
    <message>
        <source>Iris</source>
        <translation>Iris</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>CameraScreenCapture</name>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Record the display</source>
        <translation>Record the display</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>Record the Window</source>
        <translation>Record a window</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Area</translation>
    </message>
    <message>
        <source>Record the Area</source>
        <translation>Record an area</translation>
    </message>
</context>
<context>
    <name>CameraSubMainScreen</name>
    <message>
        <source>Effects installed;</source>
        <translation>Effects installed;</translation>
    </message>
    <message>
        <source>other files left out</source>
        <translation>other files left out</translation>
    </message>
    <message>
        <source>Effect catalogue refused;</source>
        <translation>Effect catalogue refused;</translation>
    </message>
    <message>
        <source>it is damaged or too large</source>
        <translation>it is damaged or too large</translation>
    </message>
</context>
<context>
    <name>CameraSubtitle</name>
    <message>
        <source>楷体</source>
        <translation>楷体</translation>
    </message>
    <message>
        <source>On/Off</source>
        <translation>On/Off</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>Font Size</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>BG Color</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>Use Color</source>
        <translation>Use background</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>Animation</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Alt Mode</source>
        <translation>Scrolling</translation>
    </message>
</context>
<context>
    <name>CameraUpdateTip</name>
    <message>
        <source>prompt</source>
        <translation>Update</translation>
    </message>
</context>
<context>
    <name>CameraVirtualBackground</name>
    <message>
        <source>On/Off</source>
        <translation>On/Off</translation>
    </message>
    <message>
        <source>How to Use</source>
        <translation>How to use</translation>
    </message>
    <message>
        <source>Similarity</source>
        <translation>Similarity</translation>
    </message>
    <message>
        <source>Mix</source>
        <translation>Mix</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Spill</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Smooth</translation>
    </message>
    <message>
        <source>MatColor</source>
        <translation>Key colour</translation>
    </message>
    <message>
        <source>Click to Add image gif and video</source>
        <translation>Click to add a picture, GIF or video</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>Rename it before adding it.</translation>
    </message>
    <message>
        <source>add effects</source>
        <translation>Add effects</translation>
    </message>
    <message>
        <source>Effects files(*.bmp *.jpg *.gif *.jpeg *.png *.avi *.mp4 *.mov *.wmv *.rmvb *.mkv *.flv)</source>
        <translation>Effects files(*.bmp *.jpg *.gif *.jpeg *.png *.avi *.mp4 *.mov *.wmv *.rmvb *.mkv *.flv)</translation>
    </message>
    <message>
        <source>exist same name video</source>
        <translation>A video of this name exists.</translation>
    </message>
    <message>
        <source>exist same name picture</source>
        <translation>A picture of this name exists.</translation>
    </message>
    <message>
        <source>The backgrounds could not be downloaded from the effect server.</source>
        <translation>The backgrounds could not be downloaded from the effect server.</translation>
    </message>
</context>
<context>
    <name>ChannelMicroSlider</name>
    <message>
        <source>ChannelMicroSlider</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>%1</source>
        <translation>%1</translation>
    </message>
</context>
<context>
    <name>EmptyPageNotice</name>
    <message>
        <source>Tried again at %1, without success.</source>
        <translation>Tried again at %1, without success.</translation>
    </message>
</context>
<context>
    <name>InlineWebWidget</name>
    <message>
        <source>Loading the page…</source>
        <translation>Loading the page…</translation>
    </message>
    <message>
        <source>Pages cannot be shown: the page viewer is missing.</source>
        <translation>Pages cannot be shown: the page viewer is missing.</translation>
    </message>
    <message>
        <source>The page cannot be reached.</source>
        <translation>The page cannot be reached.</translation>
    </message>
    <message>
        <source>The page is larger than %1 MB and is not shown.</source>
        <translation>The page is larger than %1 MB and is not shown.</translation>
    </message>
</context>
<context>
    <name>MediaTips</name>
    <message>
        <source>No file manager opened the folder</source>
        <translation>No file manager opened the folder</translation>
    </message>
</context>
<context>
    <name>MessageInfoScreen</name>
    <message>
        <source>文件名称：</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>文件大小：</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>文件时长：</source>
        <translation>Length:</translation>
    </message>
    <message>
        <source>播放路径:</source>
        <translation>Stream path:</translation>
    </message>
    <message>
        <source>保存录制文件</source>
        <translation>Save the recording</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>您确定不保存本次录制结果？</source>
        <translation>Are you sure you do not want to save this recording?</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>录制失败!
点击查看可能造成问题的原因</source>
        <translation>Recording failed!
Click to see what may have caused it</translation>
    </message>
    <message>
        <source>我知道了</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>录制文件保存成功</source>
        <translation>The recording was saved</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>打开目录</source>
        <translation>Open folder</translation>
    </message>
    <message>
        <source>录制存储空间不足10M，存满时将自动保存文件，可能造成文件不可用，是否继续录制?</source>
        <translation>Less than 10 MB is free for the recording. When it is full the file is saved at once and may be unusable. Go on recording?</translation>
    </message>
    <message>
        <source>停止录制</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>继续录制</source>
        <translation>Keep recording</translation>
    </message>
    <message>
        <source>存放目录已满，录制被迫终止，您录制的文件已保存!</source>
        <translation>The folder is full: the recording was stopped and your file has been saved!</translation>
    </message>
    <message>
        <source>文件名称不能包含路径分隔符或“..”。</source>
        <translation>A file name cannot contain a path separator or &quot;..&quot;.</translation>
    </message>
    <message>
        <source>无法重命名该文件。</source>
        <translation>The file cannot be renamed.</translation>
    </message>
    <message>
        <source>此文件不存在，可能被删除或者被移动到其他位置。</source>
        <translation>This file does not exist; it may have been deleted or moved.</translation>
    </message>
    <message>
        <source>尝试打开该文件失败！</source>
        <translation>The file could not be opened!</translation>
    </message>
    <message>
        <source>此文件夹不存在，可能被删除或者被移动到其他位置。</source>
        <translation>This folder does not exist; it may have been deleted or moved.</translation>
    </message>
    <message>
        <source>播放路径或Fms URL 为空，请填写!</source>
        <translation>The stream path or the FMS URL is empty. Please fill it in!</translation>
    </message>
</context>
<context>
    <name>MessageTipWidget</name>
    <message>
        <source>Operate tip</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>MessageTipWidget</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>Modify</translation>
    </message>
</context>
<context>
    <name>MoreVideoSetting</name>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>C/R</source>
        <translation>C/R</translation>
    </message>
    <message>
        <source>M/G</source>
        <translation>M/G</translation>
    </message>
    <message>
        <source>Y/B</source>
        <translation>Y/B</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>Saturat</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>Tint</translation>
    </message>
</context>
<context>
    <name>NoAnswerBox</name>
    <message>
        <source>Vantiro cannot start now: the Vantiro that is already running neither answered nor ended within %1 seconds. Wait until it has ended (or end it), then start Vantiro again.</source>
        <translation>Vantiro cannot start now: the Vantiro that is already running neither answered nor ended within %1 seconds. Wait until it has ended (or end it), then start Vantiro again.</translation>
    </message>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
</context>
<context>
    <name>OVBaseApp</name>
    <message>
        <source>:/Resources/</source>
        <translation>:/Resources/</translation>
    </message>
</context>
<context>
    <name>OVComboBox</name>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>全部选择(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
<context>
    <name>OVLineEdit</name>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>全部选择(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
<context>
    <name>OVMessageBox</name>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>全部保存</source>
        <translation>Save All</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>全部是</source>
        <translation>Yes to All</translation>
    </message>
    <message>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <source>全部否</source>
        <translation>No to All</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Abort</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>重设</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>Restore Defaults</translation>
    </message>
</context>
<context>
    <name>OVMultiEdit</name>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>Cu&amp;t</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>全部选择(&amp;A)</source>
        <translation>Select &amp;All</translation>
    </message>
</context>
<context>
    <name>OvelaCamera</name>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Your %1 hotkeys are occupied</source>
        <translation>Your %1 hotkeys are occupied</translation>
    </message>
    <message>
        <source>modify conflicting hotkeys</source>
        <translation>Change the conflicting hotkeys</translation>
    </message>
    <message>
        <source>available</source>
        <translation>to use them</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Camera registration</source>
        <translation>Camera registration</translation>
    </message>
    <message>
        <source>The camera&apos;s registration is not used, since it is not yours alone:

%1

Remove the file, then start Vantiro again to register the camera anew.</source>
        <translation>The camera&apos;s registration is not used, since it is not yours alone:

%1

Remove the file, then start Vantiro again to register the camera anew.</translation>
    </message>
</context>
<context>
    <name>OvelaCameraApp</name>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>图片资源文件加载失败！</source>
        <translation>The picture resources could not be loaded!</translation>
    </message>
    <message>
        <source>palette_black</source>
        <translation>palette_black</translation>
    </message>
    <message>
        <source>palette_normal</source>
        <translation>palette_normal</translation>
    </message>
</context>
<context>
    <name>OvelaCameraClass</name>
    <message>
        <source>OvelaCamera</source>
        <translation>Vantiro</translation>
    </message>
</context>
<context>
    <name>OvelaSetup</name>
    <message>
        <source>Login</source>
        <translation>Start-up</translation>
    </message>
    <message>
        <source>Runs Automatically After Startup</source>
        <translation>Start with the computer</translation>
    </message>
    <message>
        <source>Save Route</source>
        <translation>Save folders</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>*.flv</source>
        <translation>*.flv</translation>
    </message>
    <message>
        <source>*.mp4</source>
        <translation>*.mp4</translation>
    </message>
    <message>
        <source>Framerate</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <source>Fps/s</source>
        <translation>fps</translation>
    </message>
    <message>
        <source>Click to Close</source>
        <translation>Close button</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimize</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Match Live Broadcast Platform</source>
        <translation>Name for live platforms</translation>
    </message>
    <message>
        <source>Change Nam</source>
        <translation>Change Name</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Show window</translation>
    </message>
    <message>
        <source>Enable Hotkey</source>
        <translation>Enable Hotkey</translation>
    </message>
    <message>
        <source>Conflict Alert</source>
        <translation>Conflict Alert</translation>
    </message>
    <message>
        <source>MicroPhone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>To Create Smooth Communication</source>
        <translation>Set up your sound for smooth talks</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Select Type</source>
        <translation>Choose</translation>
    </message>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Chinese(中文)</source>
        <translation>Chinese (中文)</translation>
    </message>
    <message>
        <source>English(英文)</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>PlayCameraFullSreen</name>
    <message>
        <source>Press Esc to leave full screen</source>
        <translation>Press Esc to leave full screen</translation>
    </message>
</context>
<context>
    <name>PushDataStream</name>
    <message>
        <source>PushDataStream</source>
        <translation>Streaming</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Streaming</translation>
    </message>
    <message>
        <source>BitRate(kb/s)</source>
        <translation>Bit rate (kb/s)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>bit rate must be %1 to %2 kb/s</source>
        <translation>The bit rate must be %1 to %2 kb/s</translation>
    </message>
    <message>
        <source>push stream failed, please check url</source>
        <translation>Streaming failed. Check the URL.</translation>
    </message>
    <message>
        <source>please enter the push url</source>
        <translation>Please enter the push URL.</translation>
    </message>
    <message>
        <source>push stream failed, server login is not supported</source>
        <translation>Streaming failed. Server login is not supported</translation>
    </message>
    <message>
        <source>push stream failed, the server&apos;s certificate is not trusted</source>
        <translation>Streaming failed. Untrusted server certificate</translation>
    </message>
    <message>
        <source>push stream failed, the server refused the stream key</source>
        <translation>Streaming failed. The server refused the stream key</translation>
    </message>
    <message>
        <source>push stream failed, a url with a login is not supported</source>
        <translation>Streaming failed. URLs with a login are not supported</translation>
    </message>
    <message>
        <source>push stream failed, the url is longer than %1 bytes</source>
        <translation>Streaming failed. The URL is over %1 bytes</translation>
    </message>
    <message>
        <source>push stream failed, the url&apos;s server part has a space</source>
        <translation>Streaming failed. A space in the URL&apos;s server part</translation>
    </message>
    <message>
        <source>push stream failed, IPv6 addresses are not supported</source>
        <translation>Streaming failed. IPv6 addresses are not supported</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Page%1/Count%2</source>
        <translation>Page %1 of %2</translation>
    </message>
    <message>
        <source>Advanced Color Matching</source>
        <translation>Advanced colour</translation>
    </message>
    <message>
        <source>楷体</source>
        <translation>楷体</translation>
    </message>
    <message>
        <source>add effects</source>
        <translation>Add effects</translation>
    </message>
    <message>
        <source>exist same name effect</source>
        <translation>An effect of this name exists.</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>Rename it before adding it.</translation>
    </message>
    <message>
        <source>打开麦克风</source>
        <translation>Unmute the microphone</translation>
    </message>
    <message>
        <source>关闭麦克风</source>
        <translation>Mute the microphone</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>Fantasy</source>
        <translation>Fantasy</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>Media</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>Static</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>微软雅黑</source>
        <translation>微软雅黑</translation>
    </message>
    <message>
        <source>宋体</source>
        <translation>宋体</translation>
    </message>
    <message>
        <source>Microsoft YaHei</source>
        <translation>Microsoft YaHei</translation>
    </message>
    <message>
        <source>Graphics</source>
        <translation>Graphics</translation>
    </message>
    <message>
        <source>Shaping</source>
        <translation>Shaping</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation>Scenes</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>Lighting</translation>
    </message>
    <message>
        <source>Pendant</source>
        <translation>Pendant</translation>
    </message>
    <message>
        <source>Spoof</source>
        <translation>Spoof</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>Please close platfrom</source>
        <translation>Close the live platform first</translation>
    </message>
    <message>
        <source>select new device</source>
        <translation>then choose the camera again</translation>
    </message>
    <message>
        <source>are you sure continue</source>
        <translation>Go on?</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Conflict</source>
        <translation>Conflict</translation>
    </message>
    <message>
        <source>OK closes the program to change the language.</source>
        <translation>OK closes the program to change the language.</translation>
    </message>
    <message>
        <source>Start it again to see it in the new language.</source>
        <translation>Start it again to see it in the new language.</translation>
    </message>
</context>
<context>
    <name>RegionSelect</name>
    <message>
        <source>按住鼠标左键拖选区域
按Esc或者点击鼠标右键退出</source>
        <translation>Drag to choose an area
Esc or right-click to quit</translation>
    </message>
</context>
<context>
    <name>ScreenCutBar</name>
    <message>
        <source>Follow</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation>Custom size</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>Highlight</translation>
    </message>
</context>
<context>
    <name>SettingConfig</name>
    <message>
        <source>None</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>TakePictureScreen</name>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>请输入文件名</source>
        <translation>Enter a file name</translation>
    </message>
    <message>
        <source>同名文件已经存在，请重新输入！</source>
        <translation>A file of this name exists. Enter another!</translation>
    </message>
    <message>
        <source>文件名不能包含以下任何字符:</source>
        <translation>A file name cannot contain any of these characters:</translation>
    </message>
    <message>
        <source>请输入有效的文件名</source>
        <translation>Enter a valid file name</translation>
    </message>
    <message>
        <source>文件重命名失败</source>
        <translation>The file could not be renamed</translation>
    </message>
</context>
<context>
    <name>TitleBar</name>
    <message>
        <source>TitleBar</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>icon</source>
        <translation>icon</translation>
    </message>
    <message>
        <source>Ovela</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>Minimise</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>Feedback</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>Group chat</source>
        <translation>Group chat</translation>
    </message>
</context>
<context>
    <name>UpdaterWindow</name>
    <message>
        <source>正在下载...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>正在安装...</source>
        <translation>Installing...</translation>
    </message>
    <message>
        <source>安装完成,正在启动...</source>
        <translation>Installed, starting...</translation>
    </message>
    <message>
        <source>Vantiro更新</source>
        <translation>Vantiro update</translation>
    </message>
    <message>
        <source>下载更新包失败!</source>
        <translation>The update package could not be downloaded!</translation>
    </message>
    <message>
        <source>Vantiro升级</source>
        <translation>Vantiro update</translation>
    </message>
    <message>
        <source>The update server did not answer within %1 seconds.</source>
        <translation>The update server did not answer within %1 seconds.</translation>
    </message>
    <message>
        <source>The update server cannot be reached.</source>
        <translation>The update server cannot be reached.</translation>
    </message>
    <message>
        <source>Version %1 is installed: it is up to date.</source>
        <translation>Version %1 is installed: it is up to date.</translation>
    </message>
    <message>
        <source>Refused: version %1 is older than %2.</source>
        <translation>Refused: version %1 is older than %2.</translation>
    </message>
    <message>
        <source>Refused: the update is not signed by Vantiro.</source>
        <translation>Refused: the update is not signed by Vantiro.</translation>
    </message>
    <message>
        <source>Refused: the downloaded package is damaged.</source>
        <translation>Refused: the downloaded package is damaged.</translation>
    </message>
    <message>
        <source>The download stopped: nothing came for %1 seconds.</source>
        <translation>The download stopped: nothing came for %1 seconds.</translation>
    </message>
    <message>
        <source>The update package could not be downloaded.</source>
        <translation>The update package could not be downloaded.</translation>
    </message>
    <message>
        <source>The update could not be installed.</source>
        <translation>The update could not be installed.</translation>
    </message>
    <message>
        <source>The update server offers no update.</source>
        <translation>The update server offers no update.</translation>
    </message>
    <message>
        <source>Vantiro %1 starts as before.</source>
        <translation>Vantiro %1 starts as before.</translation>
    </message>
    <message>
        <source>Nothing was changed; please try again later.</source>
        <translation>Nothing was changed; please try again later.</translation>
    </message>
    <message>
        <source>Refused: the server offers another package than Vantiro signed.</source>
        <translation>Refused: the server offers another package than Vantiro signed.</translation>
    </message>
    <message>
        <source>Refused: the server offers another version than Vantiro signed.</source>
        <translation>Refused: the server offers another version than Vantiro signed.</translation>
    </message>
    <message>
        <source>Refused: the offered size differs from the size Vantiro signed.</source>
        <translation>Refused: the offered size differs from the size Vantiro signed.</translation>
    </message>
    <message>
        <source>Vantiro cannot start: its installed files cannot be loaded.</source>
        <translation>Vantiro cannot start: its installed files cannot be loaded.</translation>
    </message>
    <message>
        <source>Vantiro cannot start: %1 is missing or cannot be read.</source>
        <translation>Vantiro cannot start: %1 is missing or cannot be read.</translation>
    </message>
    <message>
        <source>It could not be repaired. %1</source>
        <translation>It could not be repaired. %1</translation>
    </message>
    <message>
        <source>Please try again later, or install Vantiro again.</source>
        <translation>Please try again later, or install Vantiro again.</translation>
    </message>
    <message>
        <source>Vantiro cannot start: %1 names no version, and no version is installed beside it.</source>
        <translation>Vantiro cannot start: %1 names no version, and no version is installed beside it.</translation>
    </message>
</context>
<context>
    <name>VideoEffectWidget</name>
    <message>
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>VideoEffectWidget</source>
        <translation>Video effects</translation>
    </message>
    <message>
        <source>16：9</source>
        <translation>16:9</translation>
    </message>
    <message>
        <source>Select Camera</source>
        <translation>Select Camera</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Beautify</source>
        <translation>Beautify</translation>
    </message>
    <message>
        <source>vantiroslim</source>
        <translation>Vantiro slim</translation>
    </message>
    <message>
        <source>classicslim</source>
        <translation>Classic slim</translation>
    </message>
    <message>
        <source>Buffing</source>
        <translation>Buffing</translation>
    </message>
    <message>
        <source>White</source>
        <translation>White</translation>
    </message>
    <message>
        <source>Clarity</source>
        <translation>Clarity</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>Horizon</source>
        <translation>Horizon</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>Deploy</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>Face Shape</source>
        <translation>Face Shape</translation>
    </message>
    <message>
        <source>Eyes</source>
        <translation>Eyes</translation>
    </message>
    <message>
        <source>Bones</source>
        <translation>Cheekbones</translation>
    </message>
    <message>
        <source>Cheeks</source>
        <translation>Cheeks</translation>
    </message>
    <message>
        <source>Chins</source>
        <translation>Chin</translation>
    </message>
    <message>
        <source>Adjust Lens</source>
        <translation>Adjust Lens</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>Recover</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source> Hot</source>
        <translation> Hot</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>Selected</translation>
    </message>
    <message>
        <source>Effects files(*.bmp *.jpg *.gif *.jpeg *.png)</source>
        <translation>Effects files(*.bmp *.jpg *.gif *.jpeg *.png)</translation>
    </message>
    <message>
        <source>The effects could not be downloaded from the effect server.</source>
        <translation>The effects could not be downloaded from the effect server.</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Quality needs the camera on.</source>
        <translation>Quality needs the camera on.</translation>
    </message>
    <message>
        <source>Turn the camera on first.</source>
        <translation>Turn the camera on first.</translation>
    </message>
</context>
<context>
    <name>VsChildDelegate</name>
    <message>
        <source>GIF</source>
        <translation>GIF</translation>
    </message>
    <message>
        <source>视频</source>
        <translation>Video</translation>
    </message>
</context>
<context>
    <name>WindowCapture</name>
    <message>
        <source>单击鼠标左键选定此窗口，按Esc或者单击鼠标右键退出</source>
        <translation>Click a window to capture it; Esc or a right-click cancels</translation>
    </message>
</context>
<context>
    <name>appmain</name>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Vantiro cannot start: its data folder is not yours alone.

%1

Move it away, or make it a folder of your own that only you can open, and start again.</source>
        <translation>Vantiro cannot start: its data folder is not yours alone.

%1

Move it away, or make it a folder of your own that only you can open, and start again.</translation>
    </message>
</context>
<context>
    <name>generalSound</name>
    <message>
        <source>generalSound</source>
        <translation>Sounds</translation>
    </message>
</context>
<context>
    <name>generalanimation</name>
    <message>
        <source>generalanimation</source>
        <translation>Animations</translation>
    </message>
</context>
<context>
    <name>generalanimationPlay</name>
    <message>
        <source>generalanimationPlay</source>
        <translation>Animations</translation>
    </message>
</context>
<context>
    <name>soundsetupwidget</name>
    <message>
        <source>voice adjust</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>Mic Phone</source>
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Soundcar</source>
        <translation>Sound card</translation>
    </message>
    <message>
        <source>If there is no sound, there may be reasons</source>
        <translation>No sound? It may be that</translation>
    </message>
    <message>
        <source>1.The speaker or headset is not plugged in</source>
        <translation>1. The speaker or headset is not plugged in</translation>
    </message>
    <message>
        <source>2.The speaker jack is wrong and the jack is usually green</source>
        <translation>2. The speaker is in the wrong jack (usually the green one)</translation>
    </message>
    <message>
        <source>3.The speaker is not turned on, or the sound is too small</source>
        <translation>3. The speaker is off, or its volume is too low</translation>
    </message>
    <message>
        <source>默认设备</source>
        <translation>Default device</translation>
    </message>
</context>
<context>
    <name>specialeffects</name>
    <message>
        <source>Live effect</source>
        <translation>Live effect</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>Animation</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>Common</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>DJ</source>
        <translation>DJ</translation>
    </message>
    <message>
        <source>Funny</source>
        <translation>Funny</translation>
    </message>
    <message>
        <source>Vocals</source>
        <translation>Vocals</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>Local</translation>
    </message>
    <message>
        <source>already exist quickarea</source>
        <translation>Already in the quick area</translation>
    </message>
    <message>
        <source>quick key</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>menu delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>exist same name effect</source>
        <translation>An effect of this name exists</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>Rename it before adding it</translation>
    </message>
    <message>
        <source>add music</source>
        <translation>Add music</translation>
    </message>
    <message>
        <source>live effect update failed</source>
        <translation>The live effects could not be updated</translation>
    </message>
    <message>
        <source>please try again later</source>
        <translation>Please try again later</translation>
    </message>
    <message>
        <source>specialeffects</source>
        <translation>Live effect</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Enabled</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>Hotkey</translation>
    </message>
    <message>
        <source>The audio file can be placed in the area</source>
        <translation>Drop sound files into this area</translation>
    </message>
    <message>
        <source>Tip: Click the right mouse button to delete the sound</source>
        <translation>Tip: right-click a sound to delete it</translation>
    </message>
    <message>
        <source>Enable </source>
        <translation>Enable </translation>
    </message>
    <message>
        <source>Music(*.mp3)</source>
        <translation>Music(*.mp3)</translation>
    </message>
    <message>
        <source>Not added:</source>
        <translation>Not added:</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>the file cannot be copied into the library (%1)</source>
        <translation>the file cannot be copied into the library (%1)</translation>
    </message>
    <message>
        <source>%1: %2. %3.</source>
        <comment>file name, then the two sentences of the same-name tip</comment>
        <translation>%1: %2. %3.</translation>
    </message>
    <message>
        <source>Animations cannot play on this system: it has no Flash player.</source>
        <translation>Animations cannot play on this system: it has no Flash player.</translation>
    </message>
    <message>
        <source>The sound effects could not be downloaded from the effect server.</source>
        <translation>The sound effects could not be downloaded from the effect server.</translation>
    </message>
    <message>
        <source>The animations could not be downloaded from the effect server.</source>
        <translation>The animations could not be downloaded from the effect server.</translation>
    </message>
</context>
<context>
    <name>videosources</name>
    <message>
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>Open the folder</translation>
    </message>
    <message>
        <source>Add to playlist</source>
        <translation>Add to playlist</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Delete the file &quot;%1&quot; from the disk?</source>
        <translation>Delete the file &quot;%1&quot; from the disk?</translation>
    </message>
    <message>
        <source>Video list</source>
        <translation>Video list</translation>
    </message>
    <message>
        <source>Pictrue</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Snapshot</translation>
    </message>
</context>
<context>
    <name>widgetpagepicture</name>
    <message>
        <source>widgetpagepicture</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>Rename it before adding it.</translation>
    </message>
    <message>
        <source>clear all photo</source>
        <translation>Clear all pictures</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>Open the folder</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>In order</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>Shuffle</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>SingleOnly</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>添加图片</source>
        <translation>Add pictures</translation>
    </message>
    <message>
        <source>Picture file(*.BMP *.JPG *.GIF *.JPEG *.JPE *.JFIF *.TIF *.TIFF *.PNG)</source>
        <translation>Picture files(*.BMP *.JPG *.GIF *.JPEG *.JPE *.JFIF *.TIF *.TIFF *.PNG)</translation>
    </message>
    <message>
        <source>exist same name picture</source>
        <translation>A picture of this name exists.</translation>
    </message>
</context>
<context>
    <name>widgetpagevideo</name>
    <message>
        <source>widgetpagevideo</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>addvideo</source>
        <translation>Add videos</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>Rename it before adding it.</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>Open the folder</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>clear all video</source>
        <translation>Clear all videos</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>In order</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>Shuffle</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>Once</source>
        <translation>Once</translation>
    </message>
    <message>
        <source>Singlecycle</source>
        <translation>Repeat one</translation>
    </message>
    <message>
        <source>Media file(*.avi *.mp4 *.mov *.wmv *.rmvb *.mkv  *.flv)</source>
        <translation>Media files(*.avi *.mp4 *.mov *.wmv *.rmvb *.mkv *.flv)</translation>
    </message>
    <message>
        <source>exist same name video</source>
        <translation>A video of this name exists.</translation>
    </message>
</context>
</TS>
