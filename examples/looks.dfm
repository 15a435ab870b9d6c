object LooksForm: TForm
  Caption = 'The ready-made looks'
  ClientWidth = 464
  ClientHeight = 150
  Color = clBtnFace
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Segoe UI'
  object DemoGroup: TGroupBox
    Left = 8
    Top = 8
    Width = 144
    Height = 134
    Caption = 'Demo'
    Color = clBtnFace
    object DemoChecked: TOrbel
      Look = Demo
      Left = 10
      Top = 20
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Checked'
      Checked = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
    object DemoUnchecked: TOrbel
      Look = Demo
      Left = 10
      Top = 42
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Unchecked'
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
    object DemoDisabled: TOrbel
      Look = Demo
      Left = 10
      Top = 64
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Disabled'
      Checked = True
      Enabled = False
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
    object DemoRadioOn: TOrbel
      Look = Demo
      Left = 10
      Top = 86
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Radio on'
      Radio = True
      Checked = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
    object DemoRadioOff: TOrbel
      Look = Demo
      Left = 10
      Top = 108
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Radio off'
      Radio = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
  end
  object HighContrastGroup: TGroupBox
    Left = 160
    Top = 8
    Width = 144
    Height = 134
    Caption = 'High contrast'
    Color = clWhite
    object HighContrastChecked: TOrbel
      Look = HighContrast
      Left = 10
      Top = 20
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Checked'
      Checked = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
    object HighContrastUnchecked: TOrbel
      Look = HighContrast
      Left = 10
      Top = 42
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Unchecked'
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
    object HighContrastDisabled: TOrbel
      Look = HighContrast
      Left = 10
      Top = 64
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Disabled'
      Checked = True
      Enabled = False
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
    object HighContrastRadioOn: TOrbel
      Look = HighContrast
      Left = 10
      Top = 86
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Radio on'
      Radio = True
      Checked = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
    object HighContrastRadioOff: TOrbel
      Look = HighContrast
      Left = 10
      Top = 108
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Radio off'
      Radio = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
    end
  end
  object DarkGroup: TGroupBox
    Left = 312
    Top = 8
    Width = 144
    Height = 134
    Caption = 'Dark'
    Color = 3156779
    Font.Color = 15132390
    Font.Height = -11
    Font.Name = 'Segoe UI'
    object DarkChecked: TOrbel
      Look = Dark
      Left = 10
      Top = 20
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Checked'
      Checked = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
      Font.Color = 15132390
    end
    object DarkUnchecked: TOrbel
      Look = Dark
      Left = 10
      Top = 42
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Unchecked'
      Font.Height = -11
      Font.Name = 'Segoe UI'
      Font.Color = 15132390
    end
    object DarkDisabled: TOrbel
      Look = Dark
      Left = 10
      Top = 64
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Disabled'
      Checked = True
      Enabled = False
      Font.Height = -11
      Font.Name = 'Segoe UI'
      Font.Color = 15132390
    end
    object DarkRadioOn: TOrbel
      Look = Dark
      Left = 10
      Top = 86
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Radio on'
      Radio = True
      Checked = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
      Font.Color = 15132390
    end
    object DarkRadioOff: TOrbel
      Look = Dark
      Left = 10
      Top = 108
      Width = 124
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Radio off'
      Radio = True
      Font.Height = -11
      Font.Name = 'Segoe UI'
      Font.Color = 15132390
    end
  end
end
