<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AboutOvelaCamera</name>
    <message>
        <source>AboutOvelaCamera</source>
        <translation>关于Vantiro</translation>
    </message>
    <message>
        <source>Copyright © 2020 %1. All Rights Reserved.</source>
        <translation>版权所有 © 2020 %1</translation>
    </message>
    <message>
        <source>%1 出品</source>
        <translation>%1 出品</translation>
    </message>
    <message>
        <source>标记码：</source>
        <translation>标记码：</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>欢迎加入%1用户交流群</source>
        <translation>欢迎加入%1用户交流群</translation>
    </message>
    <message>
        <source>官网地址：</source>
        <translation>官网地址：</translation>
    </message>
    <message>
        <source>Vantiro虚拟视频 %1版</source>
        <translation>Vantiro虚拟视频 %1版</translation>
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
        <translation>设置</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>声音设置</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>温馨提示</source>
        <translation>温馨提示</translation>
    </message>
    <message>
        <source>即将开放，敬请期待！</source>
        <translation>即将开放，敬请期待！</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message>
        <source>Online server</source>
        <translation>在线客服</translation>
    </message>
    <message>
        <source>Group chat</source>
        <translation>交流群</translation>
    </message>
    <message>
        <source>opens in your web browser</source>
        <translation>将在网页浏览器中打开。</translation>
    </message>
    <message>
        <source>no web browser could open it</source>
        <translation>没有可以打开它的网页浏览器。</translation>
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
        <translation>客服</translation>
    </message>
    <message>
        <source>关闭麦克风</source>
        <translation>关闭麦克风</translation>
    </message>
    <message>
        <source>%1*%2</source>
        <translation>%1*%2</translation>
    </message>
    <message>
        <source>How to use</source>
        <translation>使用方法</translation>
    </message>
    <message>
        <source>使用方法</source>
        <translation>使用方法</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>截屏</translation>
    </message>
    <message>
        <source>Take photo</source>
        <translation>拍照</translation>
    </message>
    <message>
        <source>Turn off the camera</source>
        <translation>关闭摄像头</translation>
    </message>
    <message>
        <source>Turn on the camera</source>
        <translation>打开摄像头</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>停止录制</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>开始录制</translation>
    </message>
    <message>
        <source>Live effect</source>
        <translation>直播特效</translation>
    </message>
    <message>
        <source>Horizontal mode</source>
        <translation>横屏模式</translation>
    </message>
    <message>
        <source>can not open device</source>
        <translation>无法打开设备</translation>
    </message>
    <message>
        <source>check device is normal</source>
        <translation>请检查设备是否正常</translation>
    </message>
    <message>
        <source>camera beused by others</source>
        <translation>摄像头被其他程序占用</translation>
    </message>
    <message>
        <source>There is no content</source>
        <translation>暂无内容</translation>
    </message>
    <message>
        <source>turn on the camera or play video</source>
        <translation>请打开摄像头或播放视频</translation>
    </message>
    <message>
        <source>recording failed</source>
        <translation>录制失败</translation>
    </message>
    <message>
        <source>check the recording folder and try again</source>
        <translation>请检查录制目录后重试</translation>
    </message>
    <message>
        <source>now is recording continue will stop</source>
        <translation>正在录制，继续将停止录制</translation>
    </message>
    <message>
        <source>are you sure to continue</source>
        <translation>确定要继续吗？</translation>
    </message>
    <message>
        <source>effect pictrue</source>
        <translation>特效图片</translation>
    </message>
    <message>
        <source>%1 is a folder</source>
        <translation>%1 是一个文件夹</translation>
    </message>
    <message>
        <source>the program runs on its defaults</source>
        <translation>程序以默认设置运行</translation>
    </message>
    <message>
        <source>%1 cannot be read</source>
        <translation>%1 无法读取</translation>
    </message>
    <message>
        <source>%1 is read-only</source>
        <translation>%1 是只读的</translation>
    </message>
    <message>
        <source>changes are lost at exit</source>
        <translation>退出时更改将丢失</translation>
    </message>
    <message>
        <source>Settings are not saved</source>
        <translation>设置无法保存</translation>
    </message>
    <message>
        <source>1. Sit before a plain backdrop of one colour (green works best), evenly lit.</source>
        <translation>1. 坐在光线均匀的单色背景前（绿色最佳）。</translation>
    </message>
    <message>
        <source>2. Turn the camera on and switch On/Off on in the Fantasy tab.</source>
        <translation>2. 打开摄像头，并在“幻境”标签页中打开“开关”。</translation>
    </message>
    <message>
        <source>5. Click a background to put it behind you, or add your own pictures, GIFs and videos.</source>
        <translation>5. 点击一个背景放到您身后，或添加您自己的图片、GIF 和视频。</translation>
    </message>
    <message>
        <source>The photo could not be saved</source>
        <translation>照片无法保存</translation>
    </message>
    <message>
        <source>Photo saved</source>
        <translation>照片已保存</translation>
    </message>
    <message>
        <source>The camera was disconnected</source>
        <translation>摄像头已断开</translation>
    </message>
    <message>
        <source>Programs see the standby picture</source>
        <translation>使用摄像头的程序将显示待机画面</translation>
    </message>
    <message>
        <source>It comes back when plugged in again</source>
        <translation>重新插上后摄像头会自动恢复</translation>
    </message>
    <message>
        <source>The disk is full</source>
        <translation>磁盘已满</translation>
    </message>
    <message>
        <source>The recording folder was removed</source>
        <translation>录制目录已被删除</translation>
    </message>
    <message>
        <source>The recording file was deleted</source>
        <translation>录制文件已被删除</translation>
    </message>
    <message>
        <source>the recording stopped</source>
        <translation>录制已停止</translation>
    </message>
    <message>
        <source>3. Click Pick beside Key colour, then click the backdrop in the preview.</source>
        <translation>3. 点击“抠像颜色”旁的“取色”，再在预览中点击背景。</translation>
    </message>
    <message>
        <source>4. Move Similarity, Mix, Spill and Smooth until only you remain.</source>
        <translation>4. 调节相似度、混合、溢色和平滑，直到只留下您自己。</translation>
    </message>
    <message>
        <source>The server closed the connection</source>
        <translation>服务器关闭了连接</translation>
    </message>
    <message>
        <source>the push stopped</source>
        <translation>推流已停止</translation>
    </message>
    <message>
        <source>the recording did not start</source>
        <translation>录制未能开始</translation>
    </message>
    <message>
        <source>The server stopped taking the stream</source>
        <translation>服务器不再接收推流</translation>
    </message>
    <message>
        <source>The recording file could not be made</source>
        <translation>无法创建录制文件</translation>
    </message>
    <message>
        <source>The recording could not be written</source>
        <translation>录制内容无法写入</translation>
    </message>
    <message>
        <source>what was recorded until then is kept</source>
        <translation>此前录制的内容已保留</translation>
    </message>
    <message>
        <source>The recording folder cannot be written</source>
        <translation>无法写入录制目录</translation>
    </message>
    <message>
        <source>the network or the server is too slow</source>
        <translation>网络或服务器跟不上所设的码率</translation>
    </message>
    <message>
        <source>Viewers miss %1% of the live stream</source>
        <translation>观众看不到 %1% 的直播画面</translation>
    </message>
    <message>
        <source>The microphone sends no sound</source>
        <translation>麦克风没有传来声音</translation>
    </message>
    <message>
        <source>Recordings have silence meanwhile</source>
        <translation>此期间录制的声音为静音</translation>
    </message>
    <message>
        <source>Check that it is plugged in</source>
        <translation>请检查麦克风是否插好</translation>
    </message>
</context>
<context>
    <name>CameraMusicTrack</name>
    <message>
        <source>CameraMusicTrack</source>
        <translation>音轨</translation>
    </message>
    <message>
        <source>音轨</source>
        <translation>音轨</translation>
    </message>
    <message>
        <source>音调</source>
        <translation>音调</translation>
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
        <translation>摄像头属性</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Hue</source>
        <translation>色调</translation>
    </message>
    <message>
        <source>Saturation</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>Sharpness</source>
        <translation>清晰度</translation>
    </message>
    <message>
        <source>Gamma</source>
        <translation>伽玛</translation>
    </message>
    <message>
        <source>Colour enable</source>
        <translation>启用颜色</translation>
    </message>
    <message>
        <source>White balance</source>
        <translation>白平衡</translation>
    </message>
    <message>
        <source>Backlight compensation</source>
        <translation>逆光补偿</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>增益</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>全景</translation>
    </message>
    <message>
        <source>Tilt</source>
        <translation>倾斜</translation>
    </message>
    <message>
        <source>Roll</source>
        <translation>滚动</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>缩放</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>曝光</translation>
    </message>
    <message>
        <source>Iris</source>
        <translation>光圈</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>焦点</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>自动</translation>
    </message>
</context>
<context>
    <name>CameraScreenCapture</name>
    <message>
        <source>Display</source>
        <translation>桌面</translation>
    </message>
    <message>
        <source>Record the display</source>
        <translation>录制整个桌面</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>窗口</translation>
    </message>
    <message>
        <source>Record the Window</source>
        <translation>录制指定窗口</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>区域</translation>
    </message>
    <message>
        <source>Record the Area</source>
        <translation>录制选定区域</translation>
    </message>
</context>
<context>
    <name>CameraSubMainScreen</name>
    <message>
        <source>Effects installed;</source>
        <translation>特效已安装；</translation>
    </message>
    <message>
        <source>other files left out</source>
        <translation>其他文件未导入</translation>
    </message>
    <message>
        <source>Effect catalogue refused;</source>
        <translation>特效目录已被拒绝；</translation>
    </message>
    <message>
        <source>it is damaged or too large</source>
        <translation>文件损坏或过大</translation>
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
        <translation>开关</translation>
    </message>
    <message>
        <source>Contents</source>
        <translation>内容</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>显示</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>Color</source>
        <translation>颜色</translation>
    </message>
    <message>
        <source>BG Color</source>
        <translation>背景色</translation>
    </message>
    <message>
        <source>Use Color</source>
        <translation>使用背景</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>动画</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>位置</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Alt Mode</source>
        <translation>滚动方式</translation>
    </message>
</context>
<context>
    <name>CameraUpdateTip</name>
    <message>
        <source>prompt</source>
        <translation>提示</translation>
    </message>
</context>
<context>
    <name>CameraVirtualBackground</name>
    <message>
        <source>On/Off</source>
        <translation>开关</translation>
    </message>
    <message>
        <source>How to Use</source>
        <translation>使用方法</translation>
    </message>
    <message>
        <source>Similarity</source>
        <translation>相似度</translation>
    </message>
    <message>
        <source>Mix</source>
        <translation>混合</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>溢色</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>平滑</translation>
    </message>
    <message>
        <source>MatColor</source>
        <translation>抠像颜色</translation>
    </message>
    <message>
        <source>Click to Add image gif and video</source>
        <translation>点击添加图片、GIF或视频</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>请重命名后再添加。</translation>
    </message>
    <message>
        <source>add effects</source>
        <translation>添加特效</translation>
    </message>
    <message>
        <source>Effects files(*.bmp *.jpg *.gif *.jpeg *.png *.avi *.mp4 *.mov *.wmv *.rmvb *.mkv *.flv)</source>
        <translation>特效文件(*.bmp *.jpg *.gif *.jpeg *.png *.avi *.mp4 *.mov *.wmv *.rmvb *.mkv *.flv)</translation>
    </message>
    <message>
        <source>exist same name video</source>
        <translation>已存在同名视频。</translation>
    </message>
    <message>
        <source>exist same name picture</source>
        <translation>已存在同名图片。</translation>
    </message>
    <message>
        <source>The backgrounds could not be downloaded from the effect server.</source>
        <translation>无法从特效服务器下载背景。</translation>
    </message>
</context>
<context>
    <name>ChannelMicroSlider</name>
    <message>
        <source>ChannelMicroSlider</source>
        <translation>麦克风</translation>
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
        <translation>%1 已重试，仍未成功。</translation>
    </message>
</context>
<context>
    <name>InlineWebWidget</name>
    <message>
        <source>Loading the page…</source>
        <translation>正在加载页面…</translation>
    </message>
    <message>
        <source>Pages cannot be shown: the page viewer is missing.</source>
        <translation>无法显示页面：缺少页面查看器。</translation>
    </message>
    <message>
        <source>The page cannot be reached.</source>
        <translation>无法访问该页面。</translation>
    </message>
    <message>
        <source>The page is larger than %1 MB and is not shown.</source>
        <translation>页面大于 %1 MB，不予显示。</translation>
    </message>
</context>
<context>
    <name>MediaTips</name>
    <message>
        <source>No file manager opened the folder</source>
        <translation>没有文件管理器能打开该文件夹</translation>
    </message>
</context>
<context>
    <name>MessageInfoScreen</name>
    <message>
        <source>文件名称：</source>
        <translation>文件名称：</translation>
    </message>
    <message>
        <source>文件大小：</source>
        <translation>文件大小：</translation>
    </message>
    <message>
        <source>文件时长：</source>
        <translation>文件时长：</translation>
    </message>
    <message>
        <source>播放路径:</source>
        <translation>播放路径:</translation>
    </message>
    <message>
        <source>保存录制文件</source>
        <translation>保存录制文件</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>放弃</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>您确定不保存本次录制结果？</source>
        <translation>您确定不保存本次录制结果？</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>后退</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>录制失败!
点击查看可能造成问题的原因</source>
        <translation>录制失败!
点击查看可能造成问题的原因</translation>
    </message>
    <message>
        <source>我知道了</source>
        <translation>我知道了</translation>
    </message>
    <message>
        <source>录制文件保存成功</source>
        <translation>录制文件保存成功</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>打开目录</source>
        <translation>打开目录</translation>
    </message>
    <message>
        <source>录制存储空间不足10M，存满时将自动保存文件，可能造成文件不可用，是否继续录制?</source>
        <translation>录制存储空间不足10M，存满时将自动保存文件，可能造成文件不可用，是否继续录制?</translation>
    </message>
    <message>
        <source>停止录制</source>
        <translation>停止录制</translation>
    </message>
    <message>
        <source>继续录制</source>
        <translation>继续录制</translation>
    </message>
    <message>
        <source>存放目录已满，录制被迫终止，您录制的文件已保存!</source>
        <translation>存放目录已满，录制被迫终止，您录制的文件已保存!</translation>
    </message>
    <message>
        <source>文件名称不能包含路径分隔符或“..”。</source>
        <translation>文件名称不能包含路径分隔符或“..”。</translation>
    </message>
    <message>
        <source>无法重命名该文件。</source>
        <translation>无法重命名该文件。</translation>
    </message>
    <message>
        <source>此文件不存在，可能被删除或者被移动到其他位置。</source>
        <translation>此文件不存在，可能被删除或者被移动到其他位置。</translation>
    </message>
    <message>
        <source>尝试打开该文件失败！</source>
        <translation>尝试打开该文件失败！</translation>
    </message>
    <message>
        <source>此文件夹不存在，可能被删除或者被移动到其他位置。</source>
        <translation>此文件夹不存在，可能被删除或者被移动到其他位置。</translation>
    </message>
    <message>
        <source>播放路径或Fms URL 为空，请填写!</source>
        <translation>播放路径或Fms URL 为空，请填写!</translation>
    </message>
</context>
<context>
    <name>MessageTipWidget</name>
    <message>
        <source>Operate tip</source>
        <translation>操作提示</translation>
    </message>
    <message>
        <source>MessageTipWidget</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>Modify</source>
        <translation>修改</translation>
    </message>
</context>
<context>
    <name>MoreVideoSetting</name>
    <message>
        <source>Reset</source>
        <translation>重置</translation>
    </message>
    <message>
        <source>C/R</source>
        <translation>青/红</translation>
    </message>
    <message>
        <source>M/G</source>
        <translation>品/绿</translation>
    </message>
    <message>
        <source>Y/B</source>
        <translation>黄/蓝</translation>
    </message>
    <message>
        <source>Contrast</source>
        <translation>对比度</translation>
    </message>
    <message>
        <source>Saturat</source>
        <translation>饱和度</translation>
    </message>
    <message>
        <source>Tint</source>
        <translation>色相</translation>
    </message>
</context>
<context>
    <name>NoAnswerBox</name>
    <message>
        <source>Vantiro cannot start now: the Vantiro that is already running neither answered nor ended within %1 seconds. Wait until it has ended (or end it), then start Vantiro again.</source>
        <translation>Vantiro 现在无法启动：已在运行的 Vantiro 在 %1 秒内既没有应答也没有结束。请等它结束（或结束它）后再启动 Vantiro。</translation>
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
        <translation>剪切(&amp;T)</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>粘贴(&amp;P)</translation>
    </message>
    <message>
        <source>全部选择(&amp;A)</source>
        <translation>全部选择(&amp;A)</translation>
    </message>
</context>
<context>
    <name>OVLineEdit</name>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>剪切(&amp;T)</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>粘贴(&amp;P)</translation>
    </message>
    <message>
        <source>全部选择(&amp;A)</source>
        <translation>全部选择(&amp;A)</translation>
    </message>
</context>
<context>
    <name>OVMessageBox</name>
    <message>
        <source>确定</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>全部保存</source>
        <translation>全部保存</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>打开</translation>
    </message>
    <message>
        <source>是</source>
        <translation>是</translation>
    </message>
    <message>
        <source>全部是</source>
        <translation>全部是</translation>
    </message>
    <message>
        <source>否</source>
        <translation>否</translation>
    </message>
    <message>
        <source>全部否</source>
        <translation>全部否</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>中止</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>忽略</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>丢弃</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>重设</source>
        <translation>重设</translation>
    </message>
    <message>
        <source>恢复默认</source>
        <translation>恢复默认</translation>
    </message>
</context>
<context>
    <name>OVMultiEdit</name>
    <message>
        <source>剪切(&amp;T)</source>
        <translation>剪切(&amp;T)</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>粘贴(&amp;P)</source>
        <translation>粘贴(&amp;P)</translation>
    </message>
    <message>
        <source>全部选择(&amp;A)</source>
        <translation>全部选择(&amp;A)</translation>
    </message>
</context>
<context>
    <name>OvelaCamera</name>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>声音设置</translation>
    </message>
    <message>
        <source>About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Your %1 hotkeys are occupied</source>
        <translation>您有%1个热键被占用</translation>
    </message>
    <message>
        <source>modify conflicting hotkeys</source>
        <translation>请修改冲突的热键</translation>
    </message>
    <message>
        <source>available</source>
        <translation>以便使用</translation>
    </message>
    <message>
        <source>Camera registration</source>
        <translation>摄像头注册</translation>
    </message>
    <message>
        <source>The camera&apos;s registration is not used, since it is not yours alone:

%1

Remove the file, then start Vantiro again to register the camera anew.</source>
        <translation>摄像头的注册文件不只属于您，因此未被使用：

%1

请删除该文件，然后重新启动 Vantiro 以重新注册摄像头。</translation>
    </message>
</context>
<context>
    <name>OvelaCameraApp</name>
    <message>
        <source>palette_normal</source>
        <translation>palette_normal</translation>
    </message>
    <message>
        <source>palette_black</source>
        <translation>palette_black</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>图片资源文件加载失败！</source>
        <translation>图片资源文件加载失败！</translation>
    </message>
</context>
<context>
    <name>OvelaCameraClass</name>
    <message>
        <source>OvelaCamera</source>
        <translation>Vantiro虚拟视频</translation>
    </message>
</context>
<context>
    <name>OvelaSetup</name>
    <message>
        <source>Login</source>
        <translation>启动</translation>
    </message>
    <message>
        <source>Runs Automatically After Startup</source>
        <translation>开机自动运行</translation>
    </message>
    <message>
        <source>Save Route</source>
        <translation>保存路径</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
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
        <translation>帧率</translation>
    </message>
    <message>
        <source>Fps/s</source>
        <translation>帧/秒</translation>
    </message>
    <message>
        <source>Click to Close</source>
        <translation>点击关闭</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化到托盘</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出程序</translation>
    </message>
    <message>
        <source>Match Live Broadcast Platform</source>
        <translation>适配直播平台</translation>
    </message>
    <message>
        <source>Change Nam</source>
        <translation>修改名称</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>热键</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>显示主界面</translation>
    </message>
    <message>
        <source>Enable Hotkey</source>
        <translation>启用热键</translation>
    </message>
    <message>
        <source>Conflict Alert</source>
        <translation>冲突提醒</translation>
    </message>
    <message>
        <source>MicroPhone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>To Create Smooth Communication</source>
        <translation>调节声音，沟通更顺畅</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Select Type</source>
        <translation>选择语言</translation>
    </message>
    <message>
        <source>Vantiro</source>
        <translation>Vantiro</translation>
    </message>
    <message>
        <source>Chinese(中文)</source>
        <translation>中文</translation>
    </message>
    <message>
        <source>English(英文)</source>
        <translation>英文(English)</translation>
    </message>
</context>
<context>
    <name>PlayCameraFullSreen</name>
    <message>
        <source>Press Esc to leave full screen</source>
        <translation>按 Esc 退出全屏</translation>
    </message>
</context>
<context>
    <name>PushDataStream</name>
    <message>
        <source>PushDataStream</source>
        <translation>推流</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>推流</translation>
    </message>
    <message>
        <source>BitRate(kb/s)</source>
        <translation>码率(kb/s)</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>分辨率</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>推流地址</translation>
    </message>
    <message>
        <source>Duration</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>bit rate must be %1 to %2 kb/s</source>
        <translation>码率须在%1到%2 kb/s之间</translation>
    </message>
    <message>
        <source>push stream failed, please check url</source>
        <translation>推流失败，请检查推流地址。</translation>
    </message>
    <message>
        <source>please enter the push url</source>
        <translation>请输入推流地址。</translation>
    </message>
    <message>
        <source>push stream failed, server login is not supported</source>
        <translation>推流失败，不支持服务器要求的登录</translation>
    </message>
    <message>
        <source>push stream failed, the server&apos;s certificate is not trusted</source>
        <translation>推流失败，服务器的证书不受信任</translation>
    </message>
    <message>
        <source>push stream failed, the server refused the stream key</source>
        <translation>推流失败，服务器拒绝了推流密钥</translation>
    </message>
    <message>
        <source>push stream failed, a url with a login is not supported</source>
        <translation>推流失败，不支持带登录信息的推流地址</translation>
    </message>
    <message>
        <source>push stream failed, the url is longer than %1 bytes</source>
        <translation>推流失败，推流地址超过 %1 字节</translation>
    </message>
    <message>
        <source>push stream failed, the url&apos;s server part has a space</source>
        <translation>推流失败，推流地址的服务器部分有空格</translation>
    </message>
    <message>
        <source>push stream failed, IPv6 addresses are not supported</source>
        <translation>推流失败，不支持 IPv6 地址</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Page%1/Count%2</source>
        <translation>第%1页/共%2页</translation>
    </message>
    <message>
        <source>Advanced Color Matching</source>
        <translation>高级调色</translation>
    </message>
    <message>
        <source>楷体</source>
        <translation>楷体</translation>
    </message>
    <message>
        <source>add effects</source>
        <translation>添加特效</translation>
    </message>
    <message>
        <source>exist same name effect</source>
        <translation>已存在同名特效。</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>请重命名后再添加。</translation>
    </message>
    <message>
        <source>打开麦克风</source>
        <translation>打开麦克风</translation>
    </message>
    <message>
        <source>关闭麦克风</source>
        <translation>关闭麦克风</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>摄像头</translation>
    </message>
    <message>
        <source>Capture</source>
        <translation>截屏</translation>
    </message>
    <message>
        <source>Fantasy</source>
        <translation>幻境</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
    <message>
        <source>Media</source>
        <translation>媒体</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>直播</translation>
    </message>
    <message>
        <source>Static</source>
        <translation>静止</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>向右</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>向左</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>热键</translation>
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
        <translation>画面</translation>
    </message>
    <message>
        <source>Shaping</source>
        <translation>美型</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>滤镜</translation>
    </message>
    <message>
        <source>Scenes</source>
        <translation>场景</translation>
    </message>
    <message>
        <source>Lighting</source>
        <translation>光效</translation>
    </message>
    <message>
        <source>Pendant</source>
        <translation>挂件</translation>
    </message>
    <message>
        <source>Spoof</source>
        <translation>恶搞</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Basic</source>
        <translation>基本设置</translation>
    </message>
    <message>
        <source>Voice</source>
        <translation>声音设置</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>选择目录</translation>
    </message>
    <message>
        <source>Please close platfrom</source>
        <translation>请先关闭直播平台</translation>
    </message>
    <message>
        <source>select new device</source>
        <translation>然后重新选择摄像头设备</translation>
    </message>
    <message>
        <source>are you sure continue</source>
        <translation>确定继续吗？</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>正常</translation>
    </message>
    <message>
        <source>Conflict</source>
        <translation>冲突</translation>
    </message>
    <message>
        <source>OK closes the program to change the language.</source>
        <translation>点击确定后，程序将关闭以更换语言。</translation>
    </message>
    <message>
        <source>Start it again to see it in the new language.</source>
        <translation>重新启动程序即可使用新的语言。</translation>
    </message>
</context>
<context>
    <name>RegionSelect</name>
    <message>
        <source>按住鼠标左键拖选区域
按Esc或者点击鼠标右键退出</source>
        <translation>按住鼠标左键拖选区域
按Esc或者点击鼠标右键退出</translation>
    </message>
</context>
<context>
    <name>ScreenCutBar</name>
    <message>
        <source>Follow</source>
        <translation>跟随鼠标</translation>
    </message>
    <message>
        <source>Custom size</source>
        <translation>自定义大小</translation>
    </message>
    <message>
        <source>Highlight</source>
        <translation>高亮鼠标</translation>
    </message>
</context>
<context>
    <name>SettingConfig</name>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
</context>
<context>
    <name>TakePictureScreen</name>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>请输入文件名</source>
        <translation>请输入文件名</translation>
    </message>
    <message>
        <source>同名文件已经存在，请重新输入！</source>
        <translation>同名文件已经存在，请重新输入！</translation>
    </message>
    <message>
        <source>文件名不能包含以下任何字符:</source>
        <translation>文件名不能包含以下任何字符:</translation>
    </message>
    <message>
        <source>请输入有效的文件名</source>
        <translation>请输入有效的文件名</translation>
    </message>
    <message>
        <source>文件重命名失败</source>
        <translation>文件重命名失败</translation>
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
        <translation>关闭</translation>
    </message>
    <message>
        <source>Minimize</source>
        <translation>最小化</translation>
    </message>
    <message>
        <source>Feedback</source>
        <translation>意见反馈</translation>
    </message>
    <message>
        <source>Setting</source>
        <translation>设置</translation>
    </message>
    <message>
        <source>Group chat</source>
        <translation>交流群</translation>
    </message>
</context>
<context>
    <name>UpdaterWindow</name>
    <message>
        <source>正在下载...</source>
        <translation>正在下载...</translation>
    </message>
    <message>
        <source>正在安装...</source>
        <translation>正在安装...</translation>
    </message>
    <message>
        <source>安装完成,正在启动...</source>
        <translation>安装完成,正在启动...</translation>
    </message>
    <message>
        <source>Vantiro更新</source>
        <translation>Vantiro更新</translation>
    </message>
    <message>
        <source>下载更新包失败!</source>
        <translation>下载更新包失败!</translation>
    </message>
    <message>
        <source>Vantiro升级</source>
        <translation>Vantiro升级</translation>
    </message>
    <message>
        <source>The update server did not answer within %1 seconds.</source>
        <translation>更新服务器在 %1 秒内没有响应。</translation>
    </message>
    <message>
        <source>The update server cannot be reached.</source>
        <translation>无法连接更新服务器。</translation>
    </message>
    <message>
        <source>Version %1 is installed: it is up to date.</source>
        <translation>已安装版本 %1：已是最新版本。</translation>
    </message>
    <message>
        <source>Refused: version %1 is older than %2.</source>
        <translation>已拒绝：版本 %1 比 %2 旧。</translation>
    </message>
    <message>
        <source>Refused: the update is not signed by Vantiro.</source>
        <translation>已拒绝：此更新没有 Vantiro 的签名。</translation>
    </message>
    <message>
        <source>Refused: the downloaded package is damaged.</source>
        <translation>已拒绝：下载的更新包已损坏。</translation>
    </message>
    <message>
        <source>The download stopped: nothing came for %1 seconds.</source>
        <translation>下载已停止：%1 秒内没有收到任何数据。</translation>
    </message>
    <message>
        <source>The update package could not be downloaded.</source>
        <translation>无法下载更新包。</translation>
    </message>
    <message>
        <source>The update could not be installed.</source>
        <translation>无法安装此更新。</translation>
    </message>
    <message>
        <source>The update server offers no update.</source>
        <translation>更新服务器没有提供更新。</translation>
    </message>
    <message>
        <source>Vantiro %1 starts as before.</source>
        <translation>Vantiro %1 照常启动。</translation>
    </message>
    <message>
        <source>Nothing was changed; please try again later.</source>
        <translation>没有做任何更改，请稍后再试。</translation>
    </message>
    <message>
        <source>Refused: the server offers another package than Vantiro signed.</source>
        <translation>已拒绝：服务器提供的更新包不是 Vantiro 签名的那个。</translation>
    </message>
    <message>
        <source>Refused: the server offers another version than Vantiro signed.</source>
        <translation>已拒绝：服务器提供的版本与 Vantiro 签名的版本不同。</translation>
    </message>
    <message>
        <source>Refused: the offered size differs from the size Vantiro signed.</source>
        <translation>已拒绝：提供的大小与 Vantiro 签名的大小不同。</translation>
    </message>
    <message>
        <source>Vantiro cannot start: its installed files cannot be loaded.</source>
        <translation>Vantiro 无法启动：已安装的文件无法加载。</translation>
    </message>
    <message>
        <source>Vantiro cannot start: %1 is missing or cannot be read.</source>
        <translation>Vantiro 无法启动：%1 缺失或无法读取。</translation>
    </message>
    <message>
        <source>It could not be repaired. %1</source>
        <translation>无法修复：%1</translation>
    </message>
    <message>
        <source>Please try again later, or install Vantiro again.</source>
        <translation>请稍后重试，或重新安装 Vantiro。</translation>
    </message>
    <message>
        <source>Vantiro cannot start: %1 names no version, and no version is installed beside it.</source>
        <translation>Vantiro 无法启动：%1 未指明版本，旁边也没有已安装的版本。</translation>
    </message>
</context>
<context>
    <name>VideoEffectWidget</name>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>VideoEffectWidget</source>
        <translation>视频特效</translation>
    </message>
    <message>
        <source>16：9</source>
        <translation>16：9</translation>
    </message>
    <message>
        <source>Select Camera</source>
        <translation>选择摄像头</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>Beautify</source>
        <translation>美颜</translation>
    </message>
    <message>
        <source>vantiroslim</source>
        <translation>Vantiro瘦脸</translation>
    </message>
    <message>
        <source>classicslim</source>
        <translation>经典瘦脸</translation>
    </message>
    <message>
        <source>Buffing</source>
        <translation>磨皮</translation>
    </message>
    <message>
        <source>White</source>
        <translation>美白</translation>
    </message>
    <message>
        <source>Clarity</source>
        <translation>清晰</translation>
    </message>
    <message>
        <source>Mirror</source>
        <translation>镜像</translation>
    </message>
    <message>
        <source>Horizon</source>
        <translation>水平</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>垂直</translation>
    </message>
    <message>
        <source>Deploy</source>
        <translation>配置</translation>
    </message>
    <message>
        <source>Face Shape</source>
        <translation>脸型</translation>
    </message>
    <message>
        <source>Eyes</source>
        <translation>大眼</translation>
    </message>
    <message>
        <source>Bones</source>
        <translation>颧骨</translation>
    </message>
    <message>
        <source>Cheeks</source>
        <translation>瘦脸</translation>
    </message>
    <message>
        <source>Chins</source>
        <translation>下巴</translation>
    </message>
    <message>
        <source>Adjust Lens</source>
        <translation>调节镜头</translation>
    </message>
    <message>
        <source>Recover</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Distance</source>
        <translation>距离</translation>
    </message>
    <message>
        <source> Hot</source>
        <translation> 热门</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>Selected</source>
        <translation>已选</translation>
    </message>
    <message>
        <source>Effects files(*.bmp *.jpg *.gif *.jpeg *.png)</source>
        <translation>特效文件(*.bmp *.jpg *.gif *.jpeg *.png)</translation>
    </message>
    <message>
        <source>The effects could not be downloaded from the effect server.</source>
        <translation>无法从特效服务器下载特效。</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>清空</translation>
    </message>
    <message>
        <source>Quality needs the camera on.</source>
        <translation>画质调节需在摄像头打开时使用。</translation>
    </message>
    <message>
        <source>Turn the camera on first.</source>
        <translation>请先打开摄像头。</translation>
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
        <translation>视频</translation>
    </message>
</context>
<context>
    <name>WindowCapture</name>
    <message>
        <source>单击鼠标左键选定此窗口，按Esc或者单击鼠标右键退出</source>
        <translation>单击鼠标左键选定此窗口，按Esc或者单击鼠标右键退出</translation>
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
        <translation>Vantiro 无法启动：它的数据文件夹不只属于您。

%1

请将它移走，或改为只有您自己能打开的文件夹，然后重新启动。</translation>
    </message>
</context>
<context>
    <name>generalSound</name>
    <message>
        <source>generalSound</source>
        <translation>音效</translation>
    </message>
</context>
<context>
    <name>generalanimation</name>
    <message>
        <source>generalanimation</source>
        <translation>动画</translation>
    </message>
</context>
<context>
    <name>generalanimationPlay</name>
    <message>
        <source>generalanimationPlay</source>
        <translation>动画</translation>
    </message>
</context>
<context>
    <name>soundsetupwidget</name>
    <message>
        <source>voice adjust</source>
        <translation>声音设置</translation>
    </message>
    <message>
        <source>Mic Phone</source>
        <translation>麦克风</translation>
    </message>
    <message>
        <source>Soundcar</source>
        <translation>声卡</translation>
    </message>
    <message>
        <source>If there is no sound, there may be reasons</source>
        <translation>如果没有声音，可能的原因：</translation>
    </message>
    <message>
        <source>1.The speaker or headset is not plugged in</source>
        <translation>1.音箱或耳机没有插好</translation>
    </message>
    <message>
        <source>2.The speaker jack is wrong and the jack is usually green</source>
        <translation>2.音箱插孔插错，插孔通常为绿色</translation>
    </message>
    <message>
        <source>3.The speaker is not turned on, or the sound is too small</source>
        <translation>3.音箱没有打开，或音量太小</translation>
    </message>
    <message>
        <source>默认设备</source>
        <translation>默认设备</translation>
    </message>
</context>
<context>
    <name>specialeffects</name>
    <message>
        <source>Live effect</source>
        <translation>直播特效</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>音效</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>动画</translation>
    </message>
    <message>
        <source>Common</source>
        <translation>常用</translation>
    </message>
    <message>
        <source>Host</source>
        <translation>主持</translation>
    </message>
    <message>
        <source>DJ</source>
        <translation>DJ</translation>
    </message>
    <message>
        <source>Funny</source>
        <translation>搞笑</translation>
    </message>
    <message>
        <source>Vocals</source>
        <translation>人声</translation>
    </message>
    <message>
        <source>Local</source>
        <translation>本地</translation>
    </message>
    <message>
        <source>already exist quickarea</source>
        <translation>快捷区中已存在</translation>
    </message>
    <message>
        <source>quick key</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>menu delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>exist same name effect</source>
        <translation>已存在同名特效</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>请重命名后再添加</translation>
    </message>
    <message>
        <source>add music</source>
        <translation>添加音乐</translation>
    </message>
    <message>
        <source>live effect update failed</source>
        <translation>直播特效更新失败</translation>
    </message>
    <message>
        <source>please try again later</source>
        <translation>请稍后再试</translation>
    </message>
    <message>
        <source>specialeffects</source>
        <translation>直播特效</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Hotkey</source>
        <translation>热键</translation>
    </message>
    <message>
        <source>The audio file can be placed in the area</source>
        <translation>可将音频文件拖放到此区域</translation>
    </message>
    <message>
        <source>Tip: Click the right mouse button to delete the sound</source>
        <translation>提示：单击鼠标右键可删除音效</translation>
    </message>
    <message>
        <source>Enable </source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Music(*.mp3)</source>
        <translation>音乐(*.mp3)</translation>
    </message>
    <message>
        <source>Not added:</source>
        <translation>未添加：</translation>
    </message>
    <message>
        <source>the file cannot be read</source>
        <translation>无法读取该文件</translation>
    </message>
    <message>
        <source>the file cannot be copied into the library (%1)</source>
        <translation>无法将文件复制到音效库（%1）</translation>
    </message>
    <message>
        <source>%1: %2. %3.</source>
        <comment>file name, then the two sentences of the same-name tip</comment>
        <translation>%1：%2。%3。</translation>
    </message>
    <message>
        <source>Animations cannot play on this system: it has no Flash player.</source>
        <translation>本系统无法播放动画：没有 Flash 播放器。</translation>
    </message>
    <message>
        <source>The sound effects could not be downloaded from the effect server.</source>
        <translation>无法从特效服务器下载音效。</translation>
    </message>
    <message>
        <source>The animations could not be downloaded from the effect server.</source>
        <translation>无法从特效服务器下载动画。</translation>
    </message>
</context>
<context>
    <name>videosources</name>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>打开所在文件夹</translation>
    </message>
    <message>
        <source>Add to playlist</source>
        <translation>添加到播放列表</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>重命名</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Delete the file &quot;%1&quot; from the disk?</source>
        <translation>确定要从磁盘删除文件“%1”吗？</translation>
    </message>
    <message>
        <source>Video list</source>
        <translation>视频列表</translation>
    </message>
    <message>
        <source>Pictrue</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>Record</source>
        <translation>录制</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>照片</translation>
    </message>
</context>
<context>
    <name>widgetpagepicture</name>
    <message>
        <source>widgetpagepicture</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>请重命名后再添加。</translation>
    </message>
    <message>
        <source>clear all photo</source>
        <translation>清空所有图片</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>预览</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>打开所在文件夹</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>顺序播放</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>列表循环</translation>
    </message>
    <message>
        <source>Shuffle</source>
        <translation>随机播放</translation>
    </message>
    <message>
        <source>SingleOnly</source>
        <translation>单张播放</translation>
    </message>
    <message>
        <source>添加图片</source>
        <translation>添加图片</translation>
    </message>
    <message>
        <source>Picture file(*.BMP *.JPG *.GIF *.JPEG *.JPE *.JFIF *.TIF *.TIFF *.PNG)</source>
        <translation>图片文件(*.BMP *.JPG *.GIF *.JPEG *.JPE *.JFIF *.TIF *.TIFF *.PNG)</translation>
    </message>
    <message>
        <source>exist same name picture</source>
        <translation>已存在同名图片。</translation>
    </message>
</context>
<context>
    <name>widgetpagevideo</name>
    <message>
        <source>widgetpagevideo</source>
        <translation>视频</translation>
    </message>
    <message>
        <source>addvideo</source>
        <translation>添加视频</translation>
    </message>
    <message>
        <source>please add after rename</source>
        <translation>请重命名后再添加。</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Open the folder</source>
        <translation>打开所在文件夹</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>clear all video</source>
        <translation>清空所有视频</translation>
    </message>
    <message>
        <source>Order</source>
        <translation>顺序播放</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>列表循环</translation>
    </message>
    <message>
        <source>Shuffle</source>
        <translation>随机播放</translation>
    </message>
    <message>
        <source>Once</source>
        <translation>单个播放</translation>
    </message>
    <message>
        <source>Singlecycle</source>
        <translation>单个循环</translation>
    </message>
    <message>
        <source>Media file(*.avi *.mp4 *.mov *.wmv *.rmvb *.mkv  *.flv)</source>
        <translation>媒体文件(*.avi *.mp4 *.mov *.wmv *.rmvb *.mkv *.flv)</translation>
    </message>
    <message>
        <source>exist same name video</source>
        <translation>已存在同名视频。</translation>
    </message>
</context>
</TS>
