object SettingsForm: TForm
  Caption = 'Settings from a file'
  ClientWidth = 260
  ClientHeight = 200
  BorderStyle = bsDialog
  Position = poScreenCenter
  object Toolbar: TOrbel
    Look = Demo
    Left = 12
    Top = 10
    Width = 220
    Height = 19
    CaptionAlignment = taLeftJustify
    Caption = 'Show the toolbar'
    Checked = True
  end
  object Autosave: TOrbel
    Look = Demo
    Left = 12
    Top = 34
    Width = 220
    Height = 19
    CaptionAlignment = taLeftJustify
    Caption = 'Save automatically'
    NormalColors.OuterColor = 3962920
    NormalColors.Gradient.StoredString = 'V•4•0•15138790•500•12316346•501•9358452•1000•13762512•'
  end
  object Theme: TGroupBox
    Left = 8
    Top = 64
    Width = 244
    Height = 110
    Caption = 'Theme'
    object Light: TOrbel
      Look = Demo
      Left = 12
      Top = 24
      Width = 220
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Light'
      Radio = True
      Checked = True
    end
    object Dark: TOrbel
      Look = Demo
      Left = 12
      Top = 50
      Width = 220
      Height = 19
      CaptionAlignment = taLeftJustify
      Caption = 'Dark'
      Radio = True
    end
  end
end
