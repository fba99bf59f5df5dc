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
</context>
<context>
    <name>OvelaCameraClass</name>
    <message>
        <source>OvelaCamera</source>
        <translation>Vantiro虚拟视频</translation>
    </message>
</context>
<context>
    <name>SettingConfig</name>
    <message>
        <source>None</source>
        <translation>无</translation>
    </message>
</context>
</TS>
